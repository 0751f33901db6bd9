/*
 * Paces the reveal of list items through displayIdx, the highest index that may show. Call
 * ResetDisplayInterval before a new reveal, since it also takes the first wait from the curve.
 */
#include "ui/ABaseLoopView.h"

#include "platform/engine/Time.h"
#include "platform/ui/RectTransform.h"

using namespace Engine;

void ABaseLoopView::ResetDisplayInterval() {
    intervalTime = 0;
    lastShowTime = 0;
    displayIdx = -1;
    displayOnePerTime = displayCurve.Evaluate(0);
}

void ABaseLoopView::UpdateDisplayInterval() {
    if (!enableIntervalDisplay) return;
    // A wait of zero or less reveals everything at once, as no item index exceeds INT_MAX.
    if (displayOnePerTime <= 0) {
        displayIdx = INT_MAX;
        return;
    }
    intervalTime += Time::deltaTime();
    if (intervalTime - lastShowTime < displayOnePerTime) return;
    lastShowTime = intervalTime;
    // Everything is already shown once the index has reached the top.
    if (displayIdx < INT_MAX) displayIdx += 1;
    displayOnePerTime = displayCurve.Evaluate(intervalTime);
}

void ABaseLoopView::CalculateSize(int count) {
    if (!ControlSelfSize) return;
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return;
    const float n = static_cast<float>(count);
    // With margins of 10 and 10, a child width of 100 and 3 items, the width is 320.
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, padding.xMin() + padding.xMax() + childSize.x * n);
    rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, padding.yMin() + padding.yMax() + childSize.y * n);
}
