/*
 * Builds a Zeus board reel by reel. Create gets the cell width and height from one Prepare call,
 * makes the reels with the width and passes the height to AddSymbol, which fills each reel from
 * the symbol template. Reels and cells are both linked back to this creator, and the cells are
 * kept in the reel's list in build order.
 */
#include "widgets/ZeusReelCreator.h"

#include "widgets/ReelGridBuilder.h"

namespace Tovela {

void ZeusReelCreator::Reflect(Engine::TypeBuilder<ZeusReelCreator>& b) {
    using C = ZeusReelCreator;
    b.Field("symbolTemplate", &C::symbolTemplate)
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
        .Field("waitForBoomEffect", &C::waitForBoomEffect)
        .Field("showBoomEffectTimeLength", &C::showBoomEffectTimeLength)
        .Field("reelStopWaitShowPaytable", &C::reelStopWaitShowPaytable);
}

Status ZeusReelCreator::Create() {
    auto cell = ReelGridBuilder::Prepare(*this, "ZeusReelCreator", reelTemplate.Get(), symbolTemplate.Get());
    if (!cell) return Status::Fail(cell.error());
    for (int i = 0; i < reelCount; ++i) {
        ZeusReel* reel = ReelGridBuilder::NewReel(*reelTemplate, ReelParent.Get(), i, cell.value().width);
        // A null reel ends the build early without an error, and the reels already made stay.
        if (!reel) break;
        // This link must be set before the reel's Start runs: Start copies the reel's creator into
        // its cells and would otherwise replace the link AddSymbol gave them with none.
        reel->creator = this;
        if (auto filled = AddSymbol(reel, cell.value().height); !filled) return filled;
    }
    return {};
}

Status ZeusReelCreator::AddSymbol(ZeusReel* reel, float symbolHight) {
    if (!reel || !symbolTemplate)
        return Status::Fail("ZeusReelCreator '" + name() + "': AddSymbol needs a reel and symbolTemplate");
    for (int j = 0; j < reelItemCount; ++j) {
        ZeusSymbol* cell = ReelGridBuilder::NewCell(*symbolTemplate, *reel, j, symbolHight,
                                                    [this](ZeusSymbol& made) { made.creator = this; });
        if (!cell) break;
        // Appending in order of j makes the list index of a new reel match the build index: a
        // reelItemCount of 4 fills indexes 0 to 3. Calling AddSymbol again on the same reel adds
        // cells after those.
        reel->list.emplace_back(cell);
    }
    return {};
}

}  // namespace Tovela
