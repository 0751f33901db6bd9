// Clicks on links inside a rich-text label: a click on a link calls `clickCallBack` with the
// link's id and its text. The label is the one on the same object; the camera the pointer is
// seen through is the one on the scene object named `uiCamPath` (none for an overlay canvas).
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Camera.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/RichLabel.h"

class RichLinkProcess : public Engine::Behaviour, public Engine::IPointerClickHandler {
public:
    static void Reflect(Engine::TypeBuilder<RichLinkProcess>& b) {
        b.Field("ttp", &RichLinkProcess::ttp).Field("uiCamPath", &RichLinkProcess::uiCamPath).Field("cam", &RichLinkProcess::cam);
    }

    Engine::Ref<Engine::RichLabel> ttp;
    std::function<void(std::string, std::string)> clickCallBack;
    std::string uiCamPath = "UICamera";
    Engine::Ref<Engine::Camera> cam;

    void Awake() override;
    void OnPointerClick(Engine::PointerEventData& eventData) override;
};
