/*
 * Turns the scroll offset into a range of lines, then into a range of item indices, and keeps
 * items only for that range. UpdateView does this work: it sizes the content, recycles what left
 * the range, asks the provider for what is missing and places the result. The other entry points
 * change the count, the offset or the set of shown items and then call it. The map of shown items,
 * keyed by index, is the state they share, and nothing is shown before InitGridView has run.
 */
#include "platform/ui/RecycleGridView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"

namespace Engine {

// MarkInited has to come before UpdateView, which returns at once on a view that is not inited. A
// negative count is taken as zero.
void RecycleGridView::InitGridView(int itemTotalCount, ItemProvider provider) {
    provider_ = std::move(provider);
    ListenToScroll();
    SetupContent();
    count_ = std::max(0, itemTotalCount);
    MarkInited();
    SetScrollOffset(axis(), false, 0);
    UpdateView();
}

void RecycleGridView::SetupContent() {
    RectTransform* c = content();
    if (!c) return;
    if (axis() == 1) {
        c->SetAnchorMin({0, 1});
        c->SetAnchorMax({1, 1});
        c->SetPivot({0.5f, 1});
        c->SetAnchoredPosition({0, c->anchoredPosition().y});
    } else {
        c->SetAnchorMin({0, 0});
        c->SetAnchorMax({0, 1});
        c->SetPivot({0, 0.5f});
        c->SetAnchoredPosition({c->anchoredPosition().x, 0});
    }
}

int RecycleGridView::RowCount() const { return axis() == 1 ? lines() : std::min(perLine(), count_); }

// A grid that does not fill its first line reports only the cells in use: 3 items with 5 fixed
// columns give 3 columns and 1 row.
int RecycleGridView::ColumnCount() const { return axis() == 1 ? std::min(perLine(), count_) : lines(); }

void RecycleGridView::ApplyContentSize() {
    RectTransform* c = content();
    if (!c) return;
    const int n = lines();
    // lineLength() includes the gap after a line, so the gap after the last line is taken off
    // again. Three rows of 100 with gaps of 10 and padding of 5 at both ends give 5 + 330 - 10 + 5
    // = 330.
    const float along = n > 0 ? startPadding() + static_cast<float>(n) * lineLength() - (axis() == 1 ? itemPadding.y : itemPadding.x) +
                                    static_cast<float>(axis() == 1 ? padding.bottom : padding.right)
                              : 0;
    // The content stretches across the grid's axis with the viewport.
    Vector2 sd = c->sizeDelta();
    if (axis() == 1) {
        sd.y = along;
        sd.x = 0;
    } else {
        sd.x = along;
        sd.y = 0;
    }
    if (sd != c->sizeDelta()) c->SetSizeDelta(sd);
}

RecycleGridViewItem* RecycleGridView::Provide(int index) {
    const int line = index / perLine(), k = index % perLine();
    const int row = axis() == 1 ? line : k;
    const int column = axis() == 1 ? k : line;
    RecycleGridViewItem* item = provider_ ? provider_(this, index, row, column) : nullptr;
    if (!item) {
        Log::Error("recycling grid '" + gameObject()->name() + "': the item provider gave no item for index " + std::to_string(index));
        return nullptr;
    }
    item->ItemIndex = index;
    item->Row = row;
    item->Column = column;
    item->ParentGridView = this;
    return item;
}

// Relies on the Row and Column that Provide stored. With anchors and pivot at the top-left corner,
// x grows to the right and lower rows need a negative y.
void RecycleGridView::Place(RecycleGridViewItem* item) const {
    RectTransform* rt = item->rectTransform();
    if (!rt) return;
    if (rt->anchorMin() != Vector2(0, 1) || rt->anchorMax() != Vector2(0, 1) || rt->pivot() != Vector2(0, 1)) {
        rt->SetAnchorMin({0, 1});
        rt->SetAnchorMax({0, 1});
        rt->SetPivot({0, 1});
    }
    if (rt->sizeDelta() != itemSize) rt->SetSizeDelta(itemSize);
    const Vector2 pos{static_cast<float>(padding.left) + static_cast<float>(item->Column) * (itemSize.x + itemPadding.x),
                      -(static_cast<float>(padding.top) + static_cast<float>(item->Row) * (itemSize.y + itemPadding.y))};
    if (rt->anchoredPosition() != pos) rt->SetAnchoredPosition(pos);
}

void RecycleGridView::RecycleAll() {
    for (auto& [index, r] : shown_)
        if (RecycleGridViewItem* item = r.Get()) Recycle(item);
    shown_.clear();
}

void RecycleGridView::UpdateView() {
    // The flag turns away a nested call, for example from a provider that refreshes the view,
    // while shown_ is being changed. Each exit below has to clear it, or later updates would do
    // nothing.
    if (!isInited() || updating_) return;
    updating_ = true;
    ApplyContentSize();
    const int n = lines();
    if (n == 0 || !content() || !viewport()) {
        RecycleAll();
        updating_ = false;
        return;
    }
    const float s = ScrollOffset(axis(), false);
    const float view = ViewLength(axis());
    // Avoids a division by zero when the cell size and gap add up to nothing.
    const float len = lineLength() > 0 ? lineLength() : 1;
    // Half a pixel at either end shows nothing.
    const int firstLine = std::clamp(static_cast<int>(std::floor((s - cacheMargin - startPadding() + 0.5f) / len)), 0, n - 1);
    const int lastLine = std::clamp(static_cast<int>(std::floor((s + view + cacheMargin - startPadding() - 0.5f) / len)), 0, n - 1);
    const int first = firstLine * perLine();
    // The last line may be partly filled: 10 items at 3 per line end at index 9, not 11.
    const int last = std::min(count_ - 1, (lastLine + 1) * perLine() - 1);
    // Recycling comes before the provider calls so that the items freed here can serve the indices
    // that just came into range.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (it->first < first || it->first > last) {
            if (RecycleGridViewItem* item = it->second.Get()) Recycle(item);
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    for (int i = first; i <= last; ++i) {
        if (shown_.count(i)) continue;
        // An index without an item gets no entry, so the provider is asked for it again on the
        // next update.
        if (RecycleGridViewItem* item = Provide(i)) shown_[i] = item;
    }
    // Items that stayed are placed too, which brings a changed itemSize or padding to them.
    for (auto& [index, r] : shown_)
        if (RecycleGridViewItem* item = r.Get()) Place(item);
    updating_ = false;
}

RecycleGridViewItem* RecycleGridView::GetShownItemByItemIndex(int index) const {
    auto it = shown_.find(index);
    return it == shown_.end() ? nullptr : it->second.Get();
}

// Shown items are recycled even when the count is unchanged, so the provider fills them with the
// new data. Without resetPos the offset stays, and UpdateView clamps the lines to the new count.
void RecycleGridView::SetListItemCount(int count, bool resetPos) {
    count_ = std::max(0, count);
    RecycleAll();
    if (resetPos) {
        if (ScrollRect* s = scrollRect()) s->StopMovement();
        SetScrollOffset(axis(), false, 0);
    }
    UpdateView();
}

void RecycleGridView::RefreshAllShownItem() {
    RecycleAll();
    UpdateView();
}

void RecycleGridView::RefreshItemByItemIndex(int index) {
    auto it = shown_.find(index);
    if (it == shown_.end()) return;
    if (RecycleGridViewItem* old = it->second.Get()) Recycle(old);
    // Dropping the entry is what makes UpdateView call the provider for this index.
    shown_.erase(it);
    UpdateView();
}

void RecycleGridView::MovePanelToItemIndex(int index, float offset) {
    // An empty grid would give std::clamp an upper bound of -1, below its lower bound.
    if (count_ == 0) return;
    index = std::clamp(index, 0, count_ - 1);
    if (ScrollRect* s = scrollRect()) s->StopMovement();
    // The content's size is read just below to find the scroll room, so it must match the current
    // count first.
    ApplyContentSize();
    RectTransform* c = content();
    const float total = c ? (axis() == 1 ? c->rect().height : c->rect().width) : 0;
    const float room = std::max(0.f, total - ViewLength(axis()));
    const float target = startPadding() + static_cast<float>(index / perLine()) * lineLength() - offset;
    SetScrollOffset(axis(), false, std::clamp(target, 0.f, room));
    UpdateView();
}

}  // namespace Engine
