// The base of list views that reveal their items one after another. The view calls
// UpdateDisplayInterval once per frame and asks CheckIndexCanShow before showing item i; with
// `enableIntervalDisplay` the items appear at the pace of `displayCurve` (seconds between two
// reveals as a function of seconds since the reset, one reveal per frame at most), otherwise
// all at once. With `ControlSelfSize`, CalculateSize sizes the view from its item count.
#pragma once

#include <climits>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"

class ABaseLoopView : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<ABaseLoopView>& b) {
        b.Field("enableIntervalDisplay", &ABaseLoopView::enableIntervalDisplay)
            .Field("displayCurve", &ABaseLoopView::displayCurve)
            .Field("displayOnePerTime", &ABaseLoopView::displayOnePerTime)
            .Field("lastShowTime", &ABaseLoopView::lastShowTime)
            .Field("displayIdx", &ABaseLoopView::displayIdx)
            .Field("intervalTime", &ABaseLoopView::intervalTime)
            .Field("ControlSelfSize", &ABaseLoopView::ControlSelfSize)
            .Field("padding", &ABaseLoopView::padding)
            .Field("childSize", &ABaseLoopView::childSize);
    }

    bool enableIntervalDisplay = false;
    Engine::AnimationCurve displayCurve{Engine::Keyframe(0, 0.05f, 0, 0), Engine::Keyframe(2, 0.01f, 0, 0)};
    float displayOnePerTime = 0.2f;
    float lastShowTime = 0;
    int displayIdx = -1;
    float intervalTime = 0;
    bool ControlSelfSize = false;
    // Margins, read as x-minimum (left), x-maximum (right), y-minimum and y-maximum.
    Engine::Rect padding;
    Engine::Vector2 childSize;

    void ResetDisplayInterval();
    void UpdateDisplayInterval();
    bool CheckIndexCanShow(int idx) const { return !enableIntervalDisplay || displayIdx >= idx; }
    int GetLastDisplayIndex() const { return displayIdx; }
    void CalculateSize(int count);
};
