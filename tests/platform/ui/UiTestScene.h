// A clean engine with a screen of 1080 x 1920, an event system and helpers to build overlay
// canvases, boxes placed in canvas pixels, and pointer input that runs one frame per action.
#pragma once

#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineTestFixture.h"

namespace Tovela::Test {

class UiTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Engine::Input::ResetInputState();
        Engine::Screen::SetResolution(1080, 1920);
        events_ = Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
    }
    void TearDown() override {
        Engine::Input::ResetInputState();
        EngineTest::TearDown();
    }

public:
    // A root overlay canvas that takes pointer events, one unit per pixel.
    Engine::Canvas* OverlayCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        auto* rt = Engine::RectTransform::Create(name);
        auto* canvas = rt->gameObject()->AddComponent<Engine::Canvas>();
        canvas->sortingOrder = sortingOrder;
        rt->gameObject()->AddComponent<Engine::GraphicRaycaster>();
        return canvas;
    }

    // An image covering `r`, in pixels from the lower-left corner of `parent`'s rect.
    Engine::Image* Box(Engine::Component* parent, const std::string& name, Engine::Rect r) {
        auto* rt = Engine::RectTransform::Create(name, parent->transform());
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(r.size());
        rt->SetAnchoredPosition(r.position());
        return rt->gameObject()->AddComponent<Engine::Image>();
    }

    void Touch(Engine::TouchPhase phase, Engine::Vector2 p, int finger = 0) {
        Engine::Input::InjectTouch(finger, phase, p);
        Frames(1);
    }
    void Tap(Engine::Vector2 p) {
        Engine::Input::InjectTouch(0, Engine::TouchPhase::Began, p);
        Engine::Input::InjectTouch(0, Engine::TouchPhase::Ended, p);
        Frames(1);
    }
    void MouseTo(Engine::Vector2 p) {
        Engine::Input::InjectMouseMove(p);
        Frames(1);
    }

    Engine::EventSystem* events_ = nullptr;
};

}  // namespace Tovela::Test
