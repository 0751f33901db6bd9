// The base of the layout groups: it lays out the active children of its object that do not
// ignore layout (`rectChildren`), inside its rectangle less `padding`, aligned by
// `childAlignment` where they leave room, and reports the room they need to its own parent.
//
// A child placed by a group is anchored to the group's top-left corner; the group sets its
// anchored position and, where it controls the size, its size delta along each axis.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/RectOffset.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLayout.h"

namespace Engine {

class LayoutGroup : public Behaviour, public ILayoutElement, public ILayoutGroup {
public:
    static void Reflect(TypeBuilder<LayoutGroup>& b) {
        b.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
    }

    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Collects the children; groups that override it call it first.
    void CalculateLayoutInputHorizontal() override;
    float minWidth() const override { return totalMin_[0]; }
    float preferredWidth() const override { return totalPreferred_[0]; }
    float flexibleWidth() const override { return totalFlexible_[0]; }
    float minHeight() const override { return totalMin_[1]; }
    float preferredHeight() const override { return totalPreferred_[1]; }
    float flexibleHeight() const override { return totalFlexible_[1]; }

    const std::vector<RectTransform*>& rectChildren() const { return children_; }
    RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

    void OnEnable() override;
    void OnDisable() override;

protected:
    void SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
    // 0, 0.5 or 1 along the axis (left to right; top to bottom).
    float GetAlignmentOnAxis(int axis) const;
    // Where content of this size starts along the axis, from the rectangle's left or top edge.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // Places a child `pos` from the left or top edge along the axis, keeping its size or
    // giving it `size`.
    void SetChildAlongAxis(RectTransform* child, int axis, float pos) const;
    void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size) const;
    float RectSize(int axis) const;

    std::vector<RectTransform*> children_;  // valid during a pass

private:
    float totalMin_[2] = {0, 0};
    float totalPreferred_[2] = {0, 0};
    float totalFlexible_[2] = {0, 0};
};

}  // namespace Engine
