// A recycling staggered grid: items of their own heights in `columnCount` columns, each new
// item going under the column that ends highest, scrolling vertically. Positions are known only
// for items measured so far, so items are measured in order as the view scrolls down (or jumps):
// the provider is called for an index when it is measured and whenever it comes into range
// again. Items are made `columnWidth()` wide: the viewport less `padding`, split by the columns
// `columnSpacing` apart.
#pragma once

#include <functional>
#include <map>
#include <vector>

#include "platform/engine/RectOffset.h"
#include "platform/ui/RecycleListItem.h"
#include "platform/ui/RecycleViewBase.h"

namespace Engine {

class RecycleStaggeredGridView : public RecycleViewBase {
public:
    using ItemProvider = std::function<RecycleListItem*(RecycleStaggeredGridView*, int)>;

    static void Reflect(TypeBuilder<RecycleStaggeredGridView>& b) {
        b.Base<RecycleViewBase>()
            .Field("columnCount", &RecycleStaggeredGridView::columnCount)
            .Field("columnSpacing", &RecycleStaggeredGridView::columnSpacing)
            .Field("itemSpacing", &RecycleStaggeredGridView::itemSpacing)
            .Field("padding", &RecycleStaggeredGridView::padding);
    }

    int columnCount = 2;
    float columnSpacing = 0;  // between columns
    float itemSpacing = 0;    // between two items of a column
    RectOffset padding;

    void InitStaggeredGridView(int itemTotalCount, ItemProvider provider);
    RecycleListItem* NewListViewItem(const std::string& prefabName) { return Take<RecycleListItem>(prefabName); }
    void SetListItemCount(int count, bool resetPos = true);
    void RefreshAllShownItem();
    void RefreshItemByItemIndex(int index) { OnItemSizeChanged(index); }
    void OnItemSizeChanged(int index);
    // Jumps so that item `index` starts `offset` pixels below the viewport's top.
    void MovePanelToItemIndex(int index, float offset = 0);

    int ItemTotalCount() const { return count_; }
    int ShownItemCount() const { return static_cast<int>(shown_.size()); }
    RecycleListItem* GetShownItemByItemIndex(int index) const;
    int measuredCount() const { return static_cast<int>(slots_.size()); }
    float columnWidth() const;
    // The column and top (pixels below the content's top) of a measured item.
    bool GetItemPlace(int index, int& column, float& top) const;

protected:
    void UpdateView() override;

private:
    struct Slot {
        int column = 0;
        float top = 0;
        float height = 0;
    };
    int columns() const { return columnCount < 1 ? 1 : columnCount; }
    float DefaultHeight() const;
    RecycleListItem* Provide(int index);
    float Measure(RecycleListItem* item) const;
    void MeasureNext(float lo, float hi);
    void Relayout(int from);
    void Place(RecycleListItem* item) const;
    void ApplyContentSize();
    void RecycleAll();
    float ShortestBottom() const;

    ItemProvider provider_;
    int count_ = 0;
    std::vector<Slot> slots_;
    std::vector<std::vector<int>> perColumn_;
    std::vector<float> bottoms_;
    std::map<int, Ref<RecycleListItem>> shown_;
};

}  // namespace Engine
