#include "widgets/SlotCommonCreator.h"

#include "widgets/ReelGridBuilder.h"

namespace Tovela {

void SlotCommonCreator::Reflect(Engine::TypeBuilder<SlotCommonCreator>& b) {
    using C = SlotCommonCreator;
    b.Field("creator", &C::creator)
        .Field("symbolTemplate", &C::symbolTemplate)
        .Field("reelTemplate", &C::reelTemplate)
        .Field("reelCount", &C::reelCount)
        .Field("reelItemCount", &C::reelItemCount)
        .Field("reelWidth", &C::reelWidth)
        .Field("ReelParent", &C::ReelParent)
        .Field("reelTimeInterval", &C::reelTimeInterval)
        .Field("reelDisappearTimeInterval", &C::reelDisappearTimeInterval)
        .Field("waitDisappearReelTime", &C::waitDisappearReelTime)
        .Field("waitFastDisappearReelTime", &C::waitFastDisappearReelTime)
        .Field("showSymbolTimeInterval", &C::showSymbolTimeInterval)
        .Field("disappearSymbolTimeInterval", &C::disappearSymbolTimeInterval)
        .Field("showTimeLength", &C::showTimeLength)
        .Field("showCurve", &C::showCurve)
        .Field("disappearTimeLength", &C::disappearTimeLength)
        .Field("disappearCurve", &C::disappearCurve)
        .Field("showFastTimeLength", &C::showFastTimeLength)
        .Field("showwFastCurve", &C::showwFastCurve)
        .Field("disappearFastTimeLength", &C::disappearFastTimeLength)
        .Field("disappearFastCurve", &C::disappearFastCurve)
        .Field("StableToClearTime", &C::StableToClearTime)
        .Field("ClearToFiLLTime", &C::ClearToFiLLTime)
        .Field("afterClearSameSymbolInTime", &C::afterClearSameSymbolInTime)
        .Field("afterClearSameSymbolInCurve", &C::afterClearSameSymbolInCurve)
        .Field("freespinFinishToResultPanel", &C::freespinFinishToResultPanel)
        .Field("waitForBoomEffect", &C::waitForBoomEffect)
        .Field("showBoomEffectTimeLength", &C::showBoomEffectTimeLength)
        .Field("reelStopWaitShowPaytable", &C::reelStopWaitShowPaytable);
}

Status SlotCommonCreator::Create() {
    auto cell = ReelGridBuilder::Prepare(*this, "SlotCommonCreator", reelTemplate.Get(), symbolTemplate.Get());
    if (!cell) return Status::Fail(cell.error());
    for (int i = 0; i < reelCount; ++i) {
        CommonSlotSymbolList* reel = ReelGridBuilder::NewReel(*reelTemplate, ReelParent.Get(), i, cell.value().width);
        if (!reel) break;
        if (auto filled = AddSymbol(reel, cell.value().height); !filled) return filled;
    }
    return {};
}

Status SlotCommonCreator::AddSymbol(CommonSlotSymbolList* reel, float symbolHight) {
    if (!reel || !symbolTemplate)
        return Status::Fail("SlotCommonCreator '" + name() + "': AddSymbol needs a reel and symbolTemplate");
    for (int j = 0; j < reelItemCount; ++j) {
        CommonSlotSymbol* cell = ReelGridBuilder::NewCell(*symbolTemplate, *reel, j, symbolHight, [](CommonSlotSymbol&) {});
        if (!cell) break;
        reel->Add(cell);
    }
    return {};
}

Status SlotCommonCreator::CopyCurve() {
    if (!creator) return Status::Fail("SlotCommonCreator '" + name() + "': CopyCurve needs creator (a ZeusReelCreator)");
    const ZeusReelCreator& z = *creator;
    showCurve = z.showCurve;
    disappearCurve = z.disappearCurve;
    showwFastCurve = z.showwFastCurve;
    disappearFastCurve = z.disappearFastCurve;
    reelTimeInterval = z.reelTimeInterval;
    reelDisappearTimeInterval = z.reelDisappearTimeInterval;
    waitDisappearReelTime = z.waitDisappearReelTime;
    waitFastDisappearReelTime = z.waitFastDisappearReelTime;
    showSymbolTimeInterval = z.showSymbolTimeInterval;
    disappearSymbolTimeInterval = z.disappearSymbolTimeInterval;
    showTimeLength = z.showTimeLength;
    disappearTimeLength = z.disappearTimeLength;
    showFastTimeLength = z.showFastTimeLength;
    disappearFastTimeLength = z.disappearFastTimeLength;
    waitForBoomEffect = z.waitForBoomEffect;
    showBoomEffectTimeLength = z.showBoomEffectTimeLength;
    reelStopWaitShowPaytable = z.reelStopWaitShowPaytable;
    return {};
}

}  // namespace Tovela
