// What every item of a recycling scroll view carries: the index it shows now, the template it
// was made from, an id of its own, and two spare fields for the scripts' bookkeeping. An item is
// handed out by the view (NewListViewItem), filled by the item provider, and recycled by the
// view once it leaves the visible range; the provider must not keep it.
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

class RecycleItemBase : public Behaviour {
public:
    static void Reflect(TypeBuilder<RecycleItemBase>& b) {
        b.Field("UserIntData1", &RecycleItemBase::UserIntData1)
            .Field("UserIntData2", &RecycleItemBase::UserIntData2)
            .Field("UserStringData1", &RecycleItemBase::UserStringData1)
            .Field("UserStringData2", &RecycleItemBase::UserStringData2);
    }

    int ItemIndex = -1;          // the index shown, -1 while pooled
    int ItemId = 0;              // unique per instance made by the view
    std::string ItemPrefabName;  // the template's name
    // False until the provider has filled the item once; scripts set it after their one-time
    // set-up (finding child objects, adding listeners).
    bool IsInitHandlerCalled = false;
    int UserIntData1 = 0, UserIntData2 = 0;
    std::string UserStringData1, UserStringData2;

    RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
};

}  // namespace Engine
