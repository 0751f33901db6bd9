// A long press on a control: holding it longer than `pressDurationTime` fires `onPress` once
// (0.1 s later), and the click that ends such a press is swallowed; a shorter press fires
// `onClick`; every release fires `onClickUp`. Sliding off the control cancels the press. While
// the button on the same object is not interactable, presses are not counted and clicks fire
// nothing (releases still fire `onClickUp`).
//
// A press released after the long-press time but before `onPress` fired counts as a click: it
// was never reported as a long press, so it is not swallowed either.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventInterfaces.h"

namespace Tovela {

class BtnLongPress : public Engine::Behaviour,
                     public Engine::IPointerDownHandler,
                     public Engine::IPointerUpHandler,
                     public Engine::IPointerExitHandler,
                     public Engine::IPointerClickHandler {
public:
    static void Reflect(Engine::TypeBuilder<BtnLongPress>& b) {
        b.Field("pressDurationTime", &BtnLongPress::pressDurationTime).Field("btn", &BtnLongPress::btn);
    }

    float pressDurationTime = 1.0f;
    Engine::Event<> onPress;
    Engine::Event<> onClick;
    Engine::Event<> onClickUp;
    Engine::Ref<Engine::Button> btn;
    bool isDown = false;
    bool isPress = false;
    float downTime = 0;
    float timer = 0.1f;

    void Start() override;
    void Update() override;
    void OnPointerDown(Engine::PointerEventData& eventData) override;
    void OnPointerUp(Engine::PointerEventData& eventData) override;
    void OnPointerExit(Engine::PointerEventData& eventData) override;
    void OnPointerClick(Engine::PointerEventData& eventData) override;

private:
    bool Disabled() const;
};

}  // namespace Tovela
