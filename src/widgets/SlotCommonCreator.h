// The grid builder and timing table of a common-family board. `Create` lays out `reelCount`
// reels of `reelItemCount` cells from the two templates (ReelGridBuilder has the layout); it
// runs in the player when a script calls it, so a board template can carry only templates and
// be built at run time. `CopyCurve` takes the shared timing values and curves from a Zeus
// creator (`creator`). The timing values are stored for the scripts, which own what they mean:
// intervals between reels and between cells as they appear and disappear, normal and fast
// variants, the pauses of a clear-and-refill cycle, the boom effect, the pay-table pause after
// the reels stop.
#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"
#include "util/Result.h"
#include "widgets/CommonSlotSymbol.h"
#include "widgets/CommonSlotSymbolList.h"
#include "widgets/ZeusReelCreator.h"

namespace Tovela {

class SlotCommonCreator : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<SlotCommonCreator>& b);

    Engine::Ref<ZeusReelCreator> creator;
    Engine::Ref<CommonSlotSymbol> symbolTemplate;
    Engine::Ref<CommonSlotSymbolList> reelTemplate;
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
    float StableToClearTime = 1.0f;
    float ClearToFiLLTime = 1.0f;
    float afterClearSameSymbolInTime = 1.0f;
    Engine::AnimationCurve afterClearSameSymbolInCurve;
    float freespinFinishToResultPanel = 1.0f;
    float waitForBoomEffect = 0.4f;
    float showBoomEffectTimeLength = 0.5f;
    float reelStopWaitShowPaytable = 1.2f;

    // Fails, building nothing, without both templates.
    Status Create();
    // Fills `reel` with `reelItemCount` cells `symbolHight` apart, bottom to top, appending
    // each to the reel's list.
    Status AddSymbol(CommonSlotSymbolList* reel, float symbolHight);
    // Copies the four curves and the thirteen shared timing values of `creator`: not the
    // counts, width, parent or templates, nor the five values of the common family alone.
    Status CopyCurve();
};

}  // namespace Tovela
