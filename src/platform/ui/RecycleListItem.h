// An item of a recycling list view or staggered grid view. `Padding` is extra space after it,
// on top of the view's own spacing.
#pragma once

#include "platform/engine/Ref.h"
#include "platform/ui/RecycleItemBase.h"

namespace Engine {

class RecycleViewBase;

class RecycleListItem : public RecycleItemBase {
public:
    static void Reflect(TypeBuilder<RecycleListItem>& b) {
        b.Base<RecycleItemBase>().Field("Padding", &RecycleListItem::Padding);
    }

    float Padding = 0;
    Ref<RecycleViewBase> ParentListView;
};

}  // namespace Engine
