// Emits a ripple droplet at a fixed point (`x`, `y`) on every press of the primary pointer
// button, logging "press mouse ." each time. Without a ripple effect the press is only logged.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "widgets/RippleEffect.h"

namespace Tovela {

class ClickEmit : public Engine::Behaviour {
public:
    template <class B>
    static void Reflect(B& b) {
        b.Field("ripple", &ClickEmit::ripple).Field("x", &ClickEmit::x).Field("y", &ClickEmit::y);
    }

    Engine::Ref<RippleEffect> ripple;
    float x = 0;
    float y = 0;

    void Update() override;
};

}  // namespace Tovela
