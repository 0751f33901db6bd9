/*
 * Shared arithmetic for rows and columns. The input pass turns the children's sizes into group
 * totals; the placement pass reads those totals back for the main axis, so it must run after the
 * input pass of the same axis. Both take child sizes from one helper, which keeps the totals and
 * the placed slots in agreement.
 */
#include "platform/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include "platform/ui/LayoutUtility.h"

namespace Engine {

// Without control, the child's current size serves as both minimum and preferred, so only its slot
// can grow. Forced expansion lifts the flexible weight to at least 1; a child with weight 3 keeps
// 3.
void HorizontalOrVerticalLayoutGroup::ChildSizes(RectTransform* child, int axis, bool control, bool forceExpand, float& min,
                                                 float& preferred, float& flexible) const {
    if (!control) {
        min = preferred = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
        flexible = 0;
    } else {
        min = LayoutUtility::GetMinSize(child, axis);
        preferred = LayoutUtility::GetPreferredSize(child, axis);
        flexible = LayoutUtility::GetFlexibleSize(child, axis);
    }
    if (forceExpand) flexible = std::max(flexible, 1.f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
    const float combinedPadding = static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = combinedPadding, totalPreferred = combinedPadding, totalFlexible = 0;
    // True across the layout direction: the height of a row or the width of a column.
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    for (size_t i = 0; i < children_.size(); ++i) {
        float min, preferred, flexible;
        ChildSizes(children_[i], axis, control, forceExpand, min, preferred, flexible);
        if (alongOtherAxis) {
            // Across, the largest child decides; along, sizes add up. Children of 50 and 80 with
            // padding 10 and spacing 5 give 90 across and 145 along.
            totalMin = std::max(min + combinedPadding, totalMin);
            totalPreferred = std::max(preferred + combinedPadding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        } else {
            const float gap = i > 0 ? spacing : 0;
            totalMin += min + gap;
            totalPreferred += preferred + gap;
            totalFlexible += flexible;
        }
    }
    // Keeps preferred from falling below minimum, which the interpolation during placement relies
    // on.
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
    const float size = RectSize(axis);
    const bool control = axis == 0 ? childControlWidth : childControlHeight;
    const bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    const float alignment = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical ^ (axis == 1);
    const size_t n = children_.size();
    auto childAt = [&](size_t i) { return children_[reverseArrangement ? n - 1 - i : i]; };

    if (alongOtherAxis) {
        const float inner = size - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
        for (size_t i = 0; i < n; ++i) {
            RectTransform* child = childAt(i);
            float min, preferred, flexible;
            ChildSizes(child, axis, control, forceExpand, min, preferred, flexible);
            // With 180 inside the padding, a child of minimum 50 and preferred 100 gets 100, or
            // 180 if flexible. With only 30 inside it still gets 50 and overflows. Taking the
            // larger with `min` keeps the clamp's bounds in order.
            const float required = std::clamp(inner, min, flexible > 0 ? std::max(min, size) : std::max(min, preferred));
            const float start = GetStartOffset(axis, required);
            if (control) {
                SetChildAlongAxis(child, axis, start, required);
            } else {
                const float own = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
                // The child keeps its size and shifts within its slot: 100 in a slot of 180 at
                // alignment 0.5 moves by 40.
                SetChildAlongAxis(child, axis, start + (required - own) * alignment);
            }
        }
        return;
    }

    float pos = static_cast<float>(axis == 0 ? padding.left : padding.top);
    float flexibleMultiplier = 0;
    const float surplus = size - (axis == 0 ? preferredWidth() : preferredHeight());
    const float totalFlexible = axis == 0 ? flexibleWidth() : flexibleHeight();
    const float totalMin = axis == 0 ? minWidth() : minHeight();
    const float totalPreferred = axis == 0 ? preferredWidth() : preferredHeight();
    if (surplus > 0) {
        // With nothing flexible, the children are aligned as one block, and padding is taken off
        // because the total includes it. Otherwise the surplus is shared by weight: 90 over
        // weights 1 and 2 gives a multiplier of 30, so 30 and 60.
        if (totalFlexible == 0) pos = GetStartOffset(axis, totalPreferred - static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical()));
        else if (totalFlexible > 0) flexibleMultiplier = surplus / totalFlexible;
    }
    float minMaxLerp = 0;
    // Every child moves from minimum to preferred by the same fraction: totals of 100 and 200 in a
    // size of 150 give 0.5. Equal totals are left out to avoid dividing by zero.
    if (totalMin != totalPreferred) minMaxLerp = std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.f, 1.f);
    for (size_t i = 0; i < n; ++i) {
        RectTransform* child = childAt(i);
        float min, preferred, flexible;
        ChildSizes(child, axis, control, forceExpand, min, preferred, flexible);
        const float childSize = min + (preferred - min) * minMaxLerp + flexible * flexibleMultiplier;
        if (control) {
            SetChildAlongAxis(child, axis, pos, childSize);
        } else {
            const float own = axis == 0 ? child->sizeDelta().x : child->sizeDelta().y;
            SetChildAlongAxis(child, axis, pos + (childSize - own) * alignment);
        }
        // Advances by the slot, not by the child's own size, so an uncontrolled child does not
        // shift its neighbours.
        pos += childSize + spacing;
    }
}

}  // namespace Engine
