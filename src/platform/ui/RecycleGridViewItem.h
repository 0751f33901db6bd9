// An item of a recycling grid view: its index and the cell (row, column) it stands in.
#pragma once

#include "platform/engine/Ref.h"
#include "platform/ui/RecycleItemBase.h"

namespace Engine {

class RecycleGridView;

class RecycleGridViewItem : public RecycleItemBase {
public:
    static void Reflect(TypeBuilder<RecycleGridViewItem>& b) { b.Base<RecycleItemBase>(); }

    int Row = -1;
    int Column = -1;
    Ref<RecycleGridView> ParentGridView;
};

}  // namespace Engine
