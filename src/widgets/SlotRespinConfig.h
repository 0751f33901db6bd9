// The three authored curves of a respin (start, loop, end), read by the scripts.
#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace Tovela {

class SlotRespinConfig : public Engine::Behaviour {
public:
    template <class B>
    static void Reflect(B& b) {
        b.Field("startCurve", &SlotRespinConfig::startCurve)
            .Field("loopCurve", &SlotRespinConfig::loopCurve)
            .Field("endCurve", &SlotRespinConfig::endCurve);
    }

    Engine::AnimationCurve startCurve;
    Engine::AnimationCurve loopCurve;
    Engine::AnimationCurve endCurve;
};

}  // namespace Tovela
