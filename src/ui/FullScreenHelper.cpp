/*
 * Sizes the component's rectangle to 1.2 times the screen around one centre point. Awake must find
 * the rectangle first; while there is none, each later call returns without effect.
 */
#include "ui/FullScreenHelper.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"

namespace Tovela {

void FullScreenHelper::Awake() {
    rt = dynamic_cast<Engine::RectTransform*>(transform());
    if (!rt) {
        // Content placed the helper on an object that is not a UI element.
        Engine::Log::Error("FullScreenHelper: '" + gameObject()->name() + "' has no RectTransform");
        return;
    }
    ApplyFullScreen();
}

void FullScreenHelper::Update() {
    if (isActiveInUpdate) ApplyFullScreen();
}

void FullScreenHelper::ApplyFullScreen() {
    Engine::RectTransform* r = rt.Get();
    if (!r) return;
    // With both anchors on one point, the size delta is the element's full size: a 1000 x 500
    // screen gives 1200 x 600.
    r->SetAnchorMin({0.5f, 0.5f});
    r->SetAnchorMax({0.5f, 0.5f});
    r->SetSizeDelta({static_cast<float>(Engine::Screen::width()) * 1.2f,
                     static_cast<float>(Engine::Screen::height()) * 1.2f});
}

}  // namespace Tovela
