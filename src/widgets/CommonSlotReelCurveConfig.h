// The named motion curves of a slot board, on the board's root object. The reels below it find
// it on their first frame (reel -> reel parent -> board root) and hand its curves to the
// scripts by name.
//
// On creation `dict` is filled from `curveConfig` in order. A name used twice is an error line
// naming the object, the array and the name, and registration stops at that entry: it and the
// entries after it stay unregistered.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "widgets/CurVeConfig.h"

namespace Tovela {

class CommonSlotReelCurveConfig : public Engine::Behaviour {
public:
    template <class B>
    static void Reflect(B& b) {
        b.Field("curveConfig", &CommonSlotReelCurveConfig::curveConfig);
    }

    std::vector<CurVeConfig> curveConfig;
    std::map<std::string, Engine::AnimationCurve> dict;

    // A copy of the named curve, or none for a name that is not registered.
    std::optional<Engine::AnimationCurve> GetAnimationCurve(const std::string& curveName) const;

    void Awake() override;
};

}  // namespace Tovela
