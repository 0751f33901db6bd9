// A recycling grid of equal cells: with a fixed column count it scrolls vertically, row by row;
// with a fixed row count horizontally, column by column. Only the lines (rows or columns) within
// the viewport and `cacheMargin` pixels beyond it have items. The item provider gets the view,
// the item's index and its row and column; it takes an item with NewListViewItem(templateName),
// fills it and returns it. Items are placed from the top-left corner, `padding` in, cells of
// `itemSize` `itemPadding` apart, and take the cell's size.
#pragma once

#include <functional>
#include <map>

#include "platform/engine/RectOffset.h"
#include "platform/ui/RecycleGridViewItem.h"
#include "platform/ui/RecycleViewBase.h"

namespace Engine {

class RecycleGridView : public RecycleViewBase {
public:
    enum class GridFixedType { ColumnCountFixed = 0, RowCountFixed = 1 };
    using ItemProvider = std::function<RecycleGridViewItem*(RecycleGridView*, int, int, int)>;

    static void Reflect(TypeBuilder<RecycleGridView>& b) {
        b.Base<RecycleViewBase>()
            .Field("gridFixedType", &RecycleGridView::gridFixedType)
            .Field("fixedRowOrColumnCount", &RecycleGridView::fixedRowOrColumnCount)
            .Field("itemSize", &RecycleGridView::itemSize)
            .Field("itemPadding", &RecycleGridView::itemPadding)
            .Field("padding", &RecycleGridView::padding);
    }

    GridFixedType gridFixedType = GridFixedType::ColumnCountFixed;
    int fixedRowOrColumnCount = 1;
    Vector2 itemSize{100, 100};
    Vector2 itemPadding{0, 0};  // between cells
    RectOffset padding;

    void InitGridView(int itemTotalCount, ItemProvider provider);
    RecycleGridViewItem* NewListViewItem(const std::string& prefabName) { return Take<RecycleGridViewItem>(prefabName); }
    void SetListItemCount(int count, bool resetPos = true);
    void RefreshAllShownItem();
    void RefreshItemByItemIndex(int index);
    // Jumps so that the line holding item `index` starts `offset` pixels into the viewport.
    void MovePanelToItemIndex(int index, float offset = 0);

    int ItemTotalCount() const { return count_; }
    int ShownItemCount() const { return static_cast<int>(shown_.size()); }
    RecycleGridViewItem* GetShownItemByItemIndex(int index) const;
    int RowCount() const;
    int ColumnCount() const;

protected:
    void UpdateView() override;

private:
    int axis() const { return gridFixedType == GridFixedType::ColumnCountFixed ? 1 : 0; }
    int perLine() const { return fixedRowOrColumnCount < 1 ? 1 : fixedRowOrColumnCount; }
    int lines() const { return count_ == 0 ? 0 : (count_ + perLine() - 1) / perLine(); }
    float lineLength() const { return axis() == 1 ? itemSize.y + itemPadding.y : itemSize.x + itemPadding.x; }
    float startPadding() const { return static_cast<float>(axis() == 1 ? padding.top : padding.left); }
    void SetupContent();
    void ApplyContentSize();
    RecycleGridViewItem* Provide(int index);
    void Place(RecycleGridViewItem* item) const;
    void RecycleAll();

    ItemProvider provider_;
    int count_ = 0;
    std::map<int, Ref<RecycleGridViewItem>> shown_;
};

}  // namespace Engine
