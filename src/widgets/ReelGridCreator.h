// What the two slot creators share: the grid build and the timing table they store for the
// scripts. `Create` lays out `reelCount` reels of `reelItemCount` cells from the two templates
// (ReelGridBuilder has the layout); reels and cells that name their creator (a `creator` field
// that takes the creator) are given it as they are made. The timing values are stored for the
// scripts, which own what they mean: intervals between reels and between cells as they appear
// and disappear, normal and fast variants, the boom effect, the pay-table pause after the reels
// stop.
//
// A creator derives from ReelGridCreator<itself, its cell type, its reel type> and declares its
// content fields with `GridFields`, adding its own timing values through the hook (they stand
// before the boom and pay-table values, the order content and the script reference give them).
#pragma once

#include <string>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/engine/TypeRegistry.h"
#include "util/Result.h"
#include "widgets/ReelGridBuilder.h"

namespace Tovela {

// The timing values both creators store; a common-family creator copies them all from a Zeus
// creator (SlotCommonCreator::CopyCurve).
struct ReelTimings {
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
};

template <class Self, class SymbolT, class ReelT>
class ReelGridCreator : public Engine::Behaviour, public ReelTimings {
public:
    using Reel = ReelT;

    Engine::Ref<SymbolT> symbolTemplate;
    Engine::Ref<ReelT> reelTemplate;
    int reelCount = 6;
    int reelItemCount = 5;
    int reelWidth = 0;  // stored only: the build takes the width from the reel template
    Engine::Ref<Engine::Transform> ReelParent;

    // Fails, building nothing, without both templates.
    Status Create() {
        auto cell = ReelGridBuilder::Prepare(*this, TypeName(), reelTemplate.Get(), symbolTemplate.Get());
        if (!cell) return Status::Fail(cell.error());
        for (int i = 0; i < reelCount; ++i) {
            ReelT* reel = ReelGridBuilder::NewReel(*reelTemplate, ReelParent.Get(), i, cell.value().width);
            if (!reel) break;
            GiveCreator(*reel);
            if (auto filled = AddSymbol(reel, cell.value().height); !filled) return filled;
        }
        return {};
    }

    // Fills `reel` with `reelItemCount` cells `symbolHight` apart, bottom to top, appending each
    // to the reel's list.
    Status AddSymbol(ReelT* reel, float symbolHight) {
        if (!reel || !symbolTemplate)
            return Status::Fail(TypeName() + " '" + name() + "': AddSymbol needs a reel and symbolTemplate");
        for (int j = 0; j < reelItemCount; ++j) {
            SymbolT* cell = ReelGridBuilder::NewCell(*symbolTemplate, *reel, j, symbolHight,
                                                     [this](SymbolT& made) { GiveCreator(made); });
            if (!cell) break;
            reel->list.emplace_back(cell);
        }
        return {};
    }

protected:
    // Walks the fields for the engine's field registry and for the script binding alike (`B` is
    // either builder); `own(b)` adds the creator's own timing values.
    template <class B, class Own>
    static void GridFields(B& b, Own own) {
        using C = ReelGridCreator;
        using T = ReelTimings;
        b.Field("symbolTemplate", Member(&C::symbolTemplate))
            .Field("reelTemplate", Member(&C::reelTemplate))
            .Field("reelCount", Member(&C::reelCount))
            .Field("reelItemCount", Member(&C::reelItemCount))
            .Field("reelWidth", Member(&C::reelWidth))
            .Field("ReelParent", Member(&C::ReelParent))
            .Field("reelTimeInterval", Member(&T::reelTimeInterval))
            .Field("reelDisappearTimeInterval", Member(&T::reelDisappearTimeInterval))
            .Field("waitDisappearReelTime", Member(&T::waitDisappearReelTime))
            .Field("waitFastDisappearReelTime", Member(&T::waitFastDisappearReelTime))
            .Field("showSymbolTimeInterval", Member(&T::showSymbolTimeInterval))
            .Field("disappearSymbolTimeInterval", Member(&T::disappearSymbolTimeInterval))
            .Field("showTimeLength", Member(&T::showTimeLength))
            .Field("showCurve", Member(&T::showCurve))
            .Field("disappearTimeLength", Member(&T::disappearTimeLength))
            .Field("disappearCurve", Member(&T::disappearCurve))
            .Field("showFastTimeLength", Member(&T::showFastTimeLength))
            .Field("showwFastCurve", Member(&T::showwFastCurve))
            .Field("disappearFastTimeLength", Member(&T::disappearFastTimeLength))
            .Field("disappearFastCurve", Member(&T::disappearFastCurve));
        own(b);
        b.Field("waitForBoomEffect", Member(&T::waitForBoomEffect))
            .Field("showBoomEffectTimeLength", Member(&T::showBoomEffectTimeLength))
            .Field("reelStopWaitShowPaytable", Member(&T::reelStopWaitShowPaytable));
    }

    static std::string TypeName() { return Engine::ShortTypeName(Engine::DemangledName(typeid(Self))); }

private:
    // The script binding takes members of the registered type itself: a member of a base is
    // named as one of `Self`.
    template <class V, class Base>
    static V Self::*Member(V Base::*member) {
        return member;
    }

    template <class Part>
    void GiveCreator(Part& part) {
        if constexpr (requires(Self* self) { part.creator = self; }) part.creator = static_cast<Self*>(this);
    }
};

}  // namespace Tovela
