/*
 * Builds a name-to-curve map once in Awake and answers lookups from that map, so later edits to
 * `curveConfig` do not reach GetAnimationCurve.
 */
#include "widgets/CommonSlotReelCurveConfig.h"

#include "widgets/NamedRegistry.h"

namespace Tovela {

std::optional<Engine::AnimationCurve> CommonSlotReelCurveConfig::GetAnimationCurve(const std::string& curveName) const {
    auto it = dict.find(curveName);
    if (it == dict.end()) return std::nullopt;
    return it->second;
}

void CommonSlotReelCurveConfig::Awake() {
    (void)NamedRegistry::Fill("CommonSlotReelCurveConfig '" + name() + "'", "curveConfig", curveConfig, dict);
}

}  // namespace Tovela
