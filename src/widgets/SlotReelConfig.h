// One reel of a single-reel board: its cells bottom to top, with cells of different heights
// (a cell is `symbolMultpl` unit cells tall).
//
// Init stacks the cells around the middle one, m = n / 2 (integer division), which sits at the
// reel's origin; every other cell touches its neighbour with no gap. Positions are the cells'
// bottom edges, so the middle cell spans 0 … mult(m) × symbolHeight. Five cells of multipliers
// (1, 2, 1, 1, 1) and unit height 100 land at y = -300, -200, 0, 100, 200.
//
// Play starts one spin step: the reel's own local y moves down by the height of its second
// cell over `startSpeed` seconds, eased by `startCurve`.
//
// Init on an empty reel, Play on a reel of fewer than two cells, and either without `reelMgr`
// or with a cell that is none are errors naming the reel; nothing moves then.
#pragma once

#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "util/Result.h"
#include "widgets/SlotReelMgr.h"
#include "widgets/Symbol.h"

namespace Tovela {

class SlotReelConfig : public Engine::Behaviour {
public:
    template <class B>
    static void Reflect(B& b) {
        b.Field("reelMgr", &SlotReelConfig::reelMgr)
            .Field("symbls", &SlotReelConfig::symbls)
            .Field("symbolHeight", &SlotReelConfig::symbolHeight)
            .Field("symbolWidth", &SlotReelConfig::symbolWidth)
            .Field("startSpeed", &SlotReelConfig::startSpeed)
            .Field("loopSpeed", &SlotReelConfig::loopSpeed)
            .Field("endSpeed", &SlotReelConfig::endSpeed)
            .Field("startCurve", &SlotReelConfig::startCurve)
            .Field("loopCurve", &SlotReelConfig::loopCurve)
            .Field("endCurve", &SlotReelConfig::endCurve)
            .Field("wild3Curve", &SlotReelConfig::wild3Curve)
            .Field("index", &SlotReelConfig::index);
    }

    Engine::Ref<SlotReelMgr> reelMgr;
    std::vector<Engine::Ref<Symbol>> symbls;
    float symbolHeight = 0;
    float symbolWidth = 0;
    float startSpeed = 0;
    float loopSpeed = 0;
    float endSpeed = 0;
    Engine::AnimationCurve startCurve;
    Engine::AnimationCurve loopCurve;
    Engine::AnimationCurve endCurve;  // authored per reel; Init keeps it
    Engine::AnimationCurve wild3Curve;
    int index = 0;

    Status Init();
    Status Play();

private:
    Status Fail(const std::string& what) const;
    Status CheckCells(size_t needed, const char* what) const;
};

}  // namespace Tovela
