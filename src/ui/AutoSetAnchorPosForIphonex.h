// Fixed insets for one phone model (1125 x 2436, either way up): on creation the object's
// rectangle is moved in from the notch and the home indicator by amounts scaled to the reference
// height of `mCanvas`'s scaler. On any other screen it does nothing.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Canvas.h"

class AutoSetAnchorPosForIphonex : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<AutoSetAnchorPosForIphonex>& b) {
        b.Field("mCanvas", &AutoSetAnchorPosForIphonex::mCanvas);
    }

    Engine::Ref<Engine::Canvas> mCanvas;

    void Awake() override;
};
