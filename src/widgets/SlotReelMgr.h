// The settings single-reel boards share, authored once per board: unit cell size, spin speeds
// and the curves of the start, the loop and the wild-3 variant. SlotReelConfig.Init copies them
// into each reel.
#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace Tovela {

class SlotReelMgr : public Engine::Behaviour {
public:
    template <class B>
    static void Reflect(B& b) {
        b.Field("reelCount", &SlotReelMgr::reelCount)
            .Field("reelWidth", &SlotReelMgr::reelWidth)
            .Field("symbolHeight", &SlotReelMgr::symbolHeight)
            .Field("symbolWidth", &SlotReelMgr::symbolWidth)
            .Field("playDelay", &SlotReelMgr::playDelay)
            .Field("startCurve", &SlotReelMgr::startCurve)
            .Field("loopCurve", &SlotReelMgr::loopCurve)
            .Field("wild3Curve", &SlotReelMgr::wild3Curve)
            .Field("startSpeed", &SlotReelMgr::startSpeed)
            .Field("loopSpeed", &SlotReelMgr::loopSpeed)
            .Field("endSpeed", &SlotReelMgr::endSpeed)
            .Field("isStop", &SlotReelMgr::isStop);
    }

    int reelCount = 0;
    float reelWidth = 0;
    float symbolHeight = 0;
    float symbolWidth = 0;
    float playDelay = 0;
    Engine::AnimationCurve startCurve;
    Engine::AnimationCurve loopCurve;
    Engine::AnimationCurve wild3Curve;
    float startSpeed = 0;
    float loopSpeed = 0;
    float endSpeed = 0;
    bool isStop = false;
};

}  // namespace Tovela
