// Keeps a UI element centred and 20 % larger than the screen on both axes, so a background
// covers every screen shape with a margin. The size is set when the component is created and,
// with `isActiveInUpdate`, again every frame (for screens that change size or orientation).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/RectTransform.h"

namespace Tovela {

class FullScreenHelper : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<FullScreenHelper>& b) {
        b.Field("isActiveInUpdate", &FullScreenHelper::isActiveInUpdate).Field("rt", &FullScreenHelper::rt);
    }

    bool isActiveInUpdate = false;
    // The rectangle of this component's own object, taken on creation.
    Engine::Ref<Engine::RectTransform> rt;

    // Anchors both at the centre, size = screen size x 1.2 in pixels.
    void ApplyFullScreen();

    void Awake() override;
    void Update() override;
};

}  // namespace Tovela
