// One named curve of a board, as authored in CommonSlotReelCurveConfig.curveConfig.
#pragma once

#include <string>

#include "platform/engine/AnimationCurve.h"
#include "widgets/NamedEntryList.h"

namespace Tovela {

struct CurVeConfig {
    std::string curveName;
    Engine::AnimationCurve curve;

    static constexpr auto kName = &CurVeConfig::curveName;
    static constexpr auto kValue = &CurVeConfig::curve;
};

}  // namespace Tovela

template <>
struct Engine::FieldTraits<std::vector<Tovela::CurVeConfig>> : Tovela::NamedEntryList<Tovela::CurVeConfig> {};
