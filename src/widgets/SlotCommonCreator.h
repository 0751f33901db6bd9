// The grid builder and timing table of a common-family board (ReelGridCreator has both). The
// build runs in the player when a script calls it, so a board template can carry only templates
// and be built at run time. `CopyCurve` takes the shared timing values and curves from a Zeus
// creator (`creator`). Besides the shared values it stores the pauses of a clear-and-refill
// cycle and the pause before the free-spin result panel.
#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Ref.h"
#include "util/Result.h"
#include "widgets/CommonSlotSymbol.h"
#include "widgets/CommonSlotSymbolList.h"
#include "widgets/ReelGridCreator.h"
#include "widgets/ZeusReelCreator.h"

namespace Tovela {

class SlotCommonCreator : public ReelGridCreator<SlotCommonCreator, CommonSlotSymbol, CommonSlotSymbolList> {
public:
    template <class B>
    static void Reflect(B& b) {
        using C = SlotCommonCreator;
        b.Field("creator", &C::creator);
        GridFields(b, [](B& own) {
            own.Field("StableToClearTime", &C::StableToClearTime)
                .Field("ClearToFiLLTime", &C::ClearToFiLLTime)
                .Field("afterClearSameSymbolInTime", &C::afterClearSameSymbolInTime)
                .Field("afterClearSameSymbolInCurve", &C::afterClearSameSymbolInCurve)
                .Field("freespinFinishToResultPanel", &C::freespinFinishToResultPanel);
        });
    }

    Engine::Ref<ZeusReelCreator> creator;
    float StableToClearTime = 1.0f;
    float ClearToFiLLTime = 1.0f;
    float afterClearSameSymbolInTime = 1.0f;
    Engine::AnimationCurve afterClearSameSymbolInCurve;
    float freespinFinishToResultPanel = 1.0f;

    // Copies the four curves and the thirteen shared timing values of `creator` (all of
    // ReelTimings): not the counts, width, parent or templates, nor the five values of the
    // common family alone.
    Status CopyCurve();
};

}  // namespace Tovela
