// The grid builder and timing table of a Zeus board. `Create` lays out `reelCount` reels of
// `reelItemCount` cells from the two templates (ReelGridBuilder has the layout) and gives
// every reel and cell this creator. The timing values are stored for the scripts, which own
// what they mean (intervals between reels and between cells as they appear and disappear,
// normal and fast variants, the boom effect, the pay-table pause after the reels stop).
#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"
#include "util/Result.h"
#include "widgets/ZeusReel.h"
#include "widgets/ZeusSymbol.h"

namespace Tovela {

class ZeusReelCreator : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<ZeusReelCreator>& b);

    Engine::Ref<ZeusSymbol> symbolTemplate;
    Engine::Ref<ZeusReel> reelTemplate;
    int reelCount = 6;
    int reelItemCount = 5;
    int reelWidth = 0;  // stored only: the build takes the width from the reel template
    Engine::Ref<Engine::Transform> ReelParent;
    float reelTimeInterval = 0.04f;
    float reelDisappearTimeInterval = 0.04f;
    float waitDisappearReelTime = 1.0f;
    float waitFastDisappearReelTime = 1.0f;
    float showSymbolTimeInterval = 0.05f;
    float disappearSymbolTimeInterval = 0.04f;
    float showTimeLength = 0.75f;
    Engine::AnimationCurve showCurve;
    float disappearTimeLength = 0.75f;
    Engine::AnimationCurve disappearCurve;
    float showFastTimeLength = 0.75f;
    Engine::AnimationCurve showwFastCurve;
    float disappearFastTimeLength = 0.75f;
    Engine::AnimationCurve disappearFastCurve;
    float waitForBoomEffect = 0.4f;
    float showBoomEffectTimeLength = 0.5f;
    float reelStopWaitShowPaytable = 1.2f;

    // Fails, building nothing, without both templates.
    Status Create();
    // Fills `reel` with `reelItemCount` cells `symbolHight` apart, bottom to top.
    Status AddSymbol(ZeusReel* reel, float symbolHight);
};

}  // namespace Tovela
