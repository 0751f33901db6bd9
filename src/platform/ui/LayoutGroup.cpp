/*
 * Gathers the children a layout group arranges and gives derived groups the arithmetic to align
 * and place them. Enabling a group registers it with LayoutRebuilder, whose pass calls
 * CalculateLayoutInputHorizontal before any controller runs, so children_ is filled by the time
 * rectangles are set. What a derived group stores through SetLayoutInputForAxis is what its size
 * getters report to the parent.
 */
#include "platform/ui/LayoutGroup.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/LayoutUtility.h"

namespace Engine {

void LayoutGroup::OnEnable() { LayoutRebuilder::Register(this); }

void LayoutGroup::OnDisable() { LayoutRebuilder::Unregister(this); }

void LayoutGroup::CalculateLayoutInputHorizontal() {
    // Cleared before the early return, so a group without a rectangle holds no children from an
    // earlier pass.
    children_.clear();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    for (int i = 0; i < rt->childCount(); ++i) {
        auto* child = dynamic_cast<RectTransform*>(rt->GetChild(i));
        if (!child || !child->gameObject()->activeInHierarchy() || LayoutUtility::IgnoresLayout(child)) continue;
        children_.push_back(child);
    }
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis) {
    totalMin_[axis] = totalMin;
    totalPreferred_[axis] = totalPreferred;
    totalFlexible_[axis] = totalFlexible;
}

float LayoutGroup::RectSize(int axis) const {
    RectTransform* rt = rectTransform();
    if (!rt) return 0;
    return axis == 0 ? rt->rect().width : rt->rect().height;
}

float LayoutGroup::GetAlignmentOnAxis(int axis) const {
    // The value counts anchors row by row, three to a row: 5 is column 2, row 1, giving 1
    // horizontally and 0.5 vertically.
    const int a = static_cast<int>(childAlignment);
    return axis == 0 ? static_cast<float>(a % 3) * 0.5f : static_cast<float>(a / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int axis, float requiredSpaceWithoutPadding) const {
    const float required = requiredSpaceWithoutPadding + static_cast<float>(axis == 0 ? padding.horizontal() : padding.vertical());
    // Negative when the content does not fit; centred content then overflows both sides equally.
    // With width 200, padding 10 + 10 and content 100, the surplus is 80 and centring starts at 10
    // + 40 = 50.
    const float surplus = RectSize(axis) - required;
    return static_cast<float>(axis == 0 ? padding.left : padding.top) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos) const {
    // The resolved size, since the size delta of a stretched child is only its difference from the
    // anchor rectangle.
    const Vector2 size = child->rect().size();
    SetChildAlongAxis(child, axis, pos, axis == 0 ? size.x : size.y);
}

void LayoutGroup::SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) const {
    if (!child) return;
    // A layout that has not changed writes nothing: every write re-resolves the rectangle.
    if (child->anchorMin() != Vector2(0, 1)) child->SetAnchorMin({0, 1});
    if (child->anchorMax() != Vector2(0, 1)) child->SetAnchorMax({0, 1});
    Vector2 sd = child->sizeDelta();
    Vector2 ap = child->anchoredPosition();
    const Vector2 pivot = child->pivot();
    if (axis == 0) {
        sd.x = size;
        ap.x = pos + size * pivot.x;
    } else {
        sd.y = size;
        // The child hangs from the top edge and y grows upwards, hence the signs: pos 10, size 40
        // and pivot 0.5 give -30, which puts the top edge at -10.
        ap.y = -pos - size * (1 - pivot.y);
    }
    if (sd != child->sizeDelta()) child->SetSizeDelta(sd);
    if (ap != child->anchoredPosition()) child->SetAnchoredPosition(ap);
}

}  // namespace Engine
