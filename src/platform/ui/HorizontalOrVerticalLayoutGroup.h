// A row or a column: children one after another along the group's axis, `spacing` apart, and
// across it aligned in the room they leave.
//
// With `childControlWidth` / `Height` the group sizes the children: along its axis each gets its
// minimum, growing towards its preferred size as room allows, and then a share of the rest by
// its flexible size; across it each fills the room up to its preferred size, or all of it when
// flexible. `childForceExpandWidth` / `Height` counts every child as flexible. Without control,
// children keep their own sizes and are only placed.
#pragma once

#include "platform/ui/LayoutGroup.h"

namespace Engine {

class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    static void Reflect(TypeBuilder<HorizontalOrVerticalLayoutGroup>& b) {
        b.Base<LayoutGroup>()
            .Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
            .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
            .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
            .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
            .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
            .Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement);
    }

    float spacing = 0;
    bool childForceExpandWidth = true;
    bool childForceExpandHeight = true;
    bool childControlWidth = true;
    bool childControlHeight = true;
    bool reverseArrangement = false;

protected:
    // Totals of the children along (isVertical matches the axis) or across the group's axis.
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void ChildSizes(RectTransform* child, int axis, bool control, bool forceExpand, float& min, float& preferred,
                    float& flexible) const;
};

}  // namespace Engine
