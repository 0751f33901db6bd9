// A recycling list: `count` items one after another along one axis (top to bottom, bottom to
// top, left to right or right to left), of which only those within the viewport and
// `cacheMargin` pixels beyond it exist. The item provider is called with the view and an index
// when that index comes into range; it takes an item with NewListViewItem(templateName), fills
// it and returns it. Items keep their own length along the axis (measured after the provider,
// layout included), so lists of mixed templates and sizes work; items not seen yet count as the
// first template's length until they are.
//
//   InitListView(count, provider)      once, before the first frame it should show
//   SetListItemCount(count, resetPos)  new data: shown items are made again
//   RefreshAllShownItem() / RefreshItemByItemIndex(i)
//   MovePanelToItemIndex(i, offset)    jumps: item i starts `offset` pixels into the viewport
//   OnItemSizeChanged(i)               an item changed its size outside the provider
//
// When items before the top of the viewport turn out longer or shorter than counted (scrolling
// back after a jump), the content moves by the difference so the items in view stay put.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/RecycleItemSizes.h"
#include "platform/ui/RecycleListItem.h"
#include "platform/ui/RecycleViewBase.h"

namespace Engine {

class RecycleListView : public RecycleViewBase {
public:
    enum class ArrangeType { TopToBottom = 0, BottomToTop = 1, LeftToRight = 2, RightToLeft = 3 };
    using ItemProvider = std::function<RecycleListItem*(RecycleListView*, int)>;

    static void Reflect(TypeBuilder<RecycleListView>& b) {
        b.Base<RecycleViewBase>().Field("arrangeType", &RecycleListView::arrangeType).Field("itemSpacing", &RecycleListView::itemSpacing);
    }

    ArrangeType arrangeType = ArrangeType::TopToBottom;
    // Pixels between two items.
    float itemSpacing = 0;

    void InitListView(int itemTotalCount, ItemProvider provider);
    RecycleListItem* NewListViewItem(const std::string& prefabName) { return Take<RecycleListItem>(prefabName); }
    void SetListItemCount(int count, bool resetPos = true);
    void RefreshAllShownItem();
    void RefreshItemByItemIndex(int index);
    void OnItemSizeChanged(int index);
    void MovePanelToItemIndex(int index, float offset = 0);

    int ItemTotalCount() const { return count_; }
    int ShownItemCount() const;
    // The shown item for that index, or null when it is not in range.
    RecycleListItem* GetShownItemByItemIndex(int index) const;
    // Where item `index` starts, in pixels from the content's start edge; and the content's length.
    float ItemStart(int index) const { return sizes_.Start(index); }
    float ContentLength() const { return sizes_.Total(); }

protected:
    void UpdateView() override;

private:
    int axis() const { return arrangeType == ArrangeType::TopToBottom || arrangeType == ArrangeType::BottomToTop ? 1 : 0; }
    bool fromEnd() const { return arrangeType == ArrangeType::BottomToTop || arrangeType == ArrangeType::RightToLeft; }
    float DefaultLength() const;
    RecycleListItem* Provide(int index);
    float Measure(RecycleListItem* item) const;
    void Place(RecycleListItem* item) const;
    void SetupContent();
    void ApplyContentSize();
    void RecycleAll();
    void ShowRange(int first, int last, bool recycleOutside, bool& changed);

    ItemProvider provider_;
    int count_ = 0;
    RecycleItemSizes sizes_;
    int shownFirst_ = 0;
    std::vector<Ref<RecycleListItem>> shown_;  // indices shownFirst_ .. shownFirst_ + size - 1
};

}  // namespace Engine
