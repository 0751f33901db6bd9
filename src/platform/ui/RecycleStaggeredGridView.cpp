/*
 * Keeps a measured slot for each index from 0 up to the furthest reached by scrolling or a jump,
 * and live items for the slots near the viewport. UpdateView drives it: it measures forward,
 * recycles what left the range, asks the provider for what entered it, then sizes the content and
 * places the items. Positions live in slots_, while perColumn_ and bottoms_ are derived from it
 * and must change with it. InitStaggeredGridView has to run first, since UpdateView does nothing
 * until the view is marked inited.
 */
#include "platform/ui/RecycleStaggeredGridView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/ui/LayoutRebuilder.h"

namespace Engine {

void RecycleStaggeredGridView::InitStaggeredGridView(int itemTotalCount, ItemProvider provider) {
    provider_ = std::move(provider);
    ListenToScroll();
    if (RectTransform* c = content()) {
        // With anchors and pivot on the top edge, anchoredPosition.y is the scroll offset and
        // sizeDelta.y is the height, which ScrollOffset and ApplyContentSize count on.
        c->SetAnchorMin({0, 1});
        c->SetAnchorMax({1, 1});
        c->SetPivot({0.5f, 1});
        c->SetSizeDelta({0, c->sizeDelta().y});
        c->SetAnchoredPosition({0, c->anchoredPosition().y});
    }
    count_ = std::max(0, itemTotalCount);
    slots_.clear();
    // With no slots this just sets up an empty list and a starting bottom per column, which
    // MeasureNext needs before it can pick a column.
    Relayout(0);
    MarkInited();
    SetScrollOffset(1, false, 0);
    UpdateView();
}

// A 320 pixel viewport with 20 of padding, 10 between columns and 2 columns gives (320 - 20 - 10)
// / 2 = 145. Spacing wider than the viewport gives 0, not a negative width.
float RecycleStaggeredGridView::columnWidth() const {
    const float w = ViewLength(0) - static_cast<float>(padding.horizontal()) - columnSpacing * static_cast<float>(columns() - 1);
    return std::max(0.f, w / static_cast<float>(columns()));
}

// Stands in for the height of unmeasured items in ApplyContentSize; the first template with a
// RectTransform decides.
float RecycleStaggeredGridView::DefaultHeight() const {
    for (auto& p : itemPrefabs)
        if (p)
            if (auto* rt = dynamic_cast<RectTransform*>(p->transform())) return rt->rect().height;
    return 100;
}

float RecycleStaggeredGridView::ShortestBottom() const {
    return bottoms_.empty() ? static_cast<float>(padding.top) : *std::min_element(bottoms_.begin(), bottoms_.end());
}

// A null from the provider is logged and passed on, so callers must check. The width is set before
// the caller measures, because an item's height can depend on it, as with wrapped text.
RecycleListItem* RecycleStaggeredGridView::Provide(int index) {
    RecycleListItem* item = provider_ ? provider_(this, index) : nullptr;
    if (!item) {
        Log::Error("recycling staggered grid '" + gameObject()->name() + "': the item provider gave no item for index " +
                   std::to_string(index));
        return nullptr;
    }
    item->ItemIndex = index;
    item->ParentListView = this;
    if (RectTransform* rt = item->rectTransform()) {
        rt->SetAnchorMin({0, 1});
        rt->SetAnchorMax({0, 1});
        rt->SetPivot({0, 1});
        rt->SetSizeDelta({columnWidth(), rt->rect().height});
    }
    return item;
}

float RecycleStaggeredGridView::Measure(RecycleListItem* item) const {
    RectTransform* rt = item ? item->rectTransform() : nullptr;
    if (!rt) return 0;
    LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
    return rt->rect().height + item->Padding;
}

// Places the slots from `from` on again with the heights they have (after a height changed).
void RecycleStaggeredGridView::Relayout(int from) {
    from = std::clamp(from, 0, static_cast<int>(slots_.size()));
    const int n = columns();
    perColumn_.assign(static_cast<size_t>(n), {});
    bottoms_.assign(static_cast<size_t>(n), static_cast<float>(padding.top));
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
        Slot& s = slots_[static_cast<size_t>(i)];
        // Slots before `from` keep their column and top, yet the loop starts at 0 because
        // perColumn_ and bottoms_ were just reset.
        if (i >= from) {
            const auto lowest = std::min_element(bottoms_.begin(), bottoms_.end());
            s.column = static_cast<int>(lowest - bottoms_.begin());
            s.top = *lowest;
        }
        perColumn_[static_cast<size_t>(s.column)].push_back(i);
        bottoms_[static_cast<size_t>(s.column)] = s.top + s.height + itemSpacing;
    }
}

// Measures the first index without a slot and appends it. With bottoms of 110 and 60, a height of
// 40 and a spacing of 10, the item goes to column 1 at top 60 and that bottom becomes 110; on the
// tie that follows, min_element picks the leftmost column. A missing item still gets a slot, of
// height 0, so that slot numbers go on matching item indices and the calling loops come to an end.
void RecycleStaggeredGridView::MeasureNext(float lo, float hi) {
    const int i = static_cast<int>(slots_.size());
    RecycleListItem* item = Provide(i);
    Slot s;
    s.height = Measure(item);
    const auto lowest = std::min_element(bottoms_.begin(), bottoms_.end());
    s.column = static_cast<int>(lowest - bottoms_.begin());
    s.top = *lowest;
    slots_.push_back(s);
    perColumn_[static_cast<size_t>(s.column)].push_back(i);
    *lowest = s.top + s.height + itemSpacing;
    if (!item) return;
    // Measured in passing (a jump): only kept when it is in range.
    if (s.top + s.height >= lo && s.top <= hi) shown_[i] = item;
    else Recycle(item);
}

void RecycleStaggeredGridView::Place(RecycleListItem* item) const {
    RectTransform* rt = item->rectTransform();
    const Slot& s = slots_[static_cast<size_t>(item->ItemIndex)];
    // Anchored at the content's top left with y growing upwards, a slot with top 60 sits at y =
    // -60.
    const Vector2 pos{static_cast<float>(padding.left) + static_cast<float>(s.column) * (columnWidth() + columnSpacing), -s.top};
    if (rt && rt->anchoredPosition() != pos) rt->SetAnchoredPosition(pos);
}

void RecycleStaggeredGridView::ApplyContentSize() {
    RectTransform* c = content();
    if (!c) return;
    float bottom = bottoms_.empty() ? 0 : *std::max_element(bottoms_.begin(), bottoms_.end());
    // A column's bottom includes the spacing after its last item.
    if (!slots_.empty()) bottom -= itemSpacing;
    const int unmeasured = count_ - static_cast<int>(slots_.size());
    // With 6 unmeasured items, a default height of 100, a spacing of 10 and 2 columns the guess is
    // 6 * 110 / 2 = 330. The total shifts as real heights replace it.
    const float guess = unmeasured > 0 ? static_cast<float>(unmeasured) * (DefaultHeight() + itemSpacing) / static_cast<float>(columns()) : 0;
    const float total = count_ > 0 ? bottom + guess + static_cast<float>(padding.bottom) : 0;
    if (c->sizeDelta().y != total) c->SetSizeDelta({c->sizeDelta().x, total});
}

void RecycleStaggeredGridView::RecycleAll() {
    for (auto& [i, r] : shown_)
        if (RecycleListItem* item = r.Get()) Recycle(item);
    shown_.clear();
}

void RecycleStaggeredGridView::UpdateView() {
    if (!isInited() || updating_) return;
    // A provider call or a size change could lead back here, and a nested pass would alter slots_
    // and shown_ under the loops below.
    updating_ = true;
    if (count_ == 0 || !content() || !viewport()) {
        RecycleAll();
        ApplyContentSize();
        updating_ = false;
        return;
    }
    const float s = ScrollOffset(1, false);
    // Half a pixel at either end shows nothing.
    const float lo = std::max(0.f, s - cacheMargin) + 0.5f;
    const float hi = s + ViewLength(1) + cacheMargin - 0.5f;
    while (static_cast<int>(slots_.size()) < count_ && ShortestBottom() <= hi) MeasureNext(lo, hi);
    // What is in range now, column by column (tops grow down each column).
    std::vector<int> wanted;
    for (const auto& column : perColumn_) {
        // Indices were added to the column from top to bottom, so item ends rise along it and a
        // binary search finds the first one ending at or after lo.
        auto it = std::lower_bound(column.begin(), column.end(), lo, [&](int i, float v) {
            const Slot& slot = slots_[static_cast<size_t>(i)];
            return slot.top + slot.height < v;
        });
        for (; it != column.end() && slots_[static_cast<size_t>(*it)].top <= hi; ++it) wanted.push_back(*it);
    }
    std::sort(wanted.begin(), wanted.end());
    // Leaving items reach the pool before new ones are provided, so the same instances can serve
    // the new indices.
    for (auto it = shown_.begin(); it != shown_.end();) {
        if (!std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            if (RecycleListItem* item = it->second.Get()) Recycle(item);
            it = shown_.erase(it);
        } else {
            ++it;
        }
    }
    int changedFrom = -1;
    for (int i : wanted) {
        if (shown_.count(i)) continue;
        RecycleListItem* item = Provide(i);
        if (!item) continue;
        shown_[i] = item;
        const float h = Measure(item);
        // An item can come back with another height than it was measured with. The smallest such
        // index is kept, because the change can move any item after it, even to another column.
        if (std::fabs(h - slots_[static_cast<size_t>(i)].height) > 0.001f) {
            slots_[static_cast<size_t>(i)].height = h;
            if (changedFrom < 0 || i < changedFrom) changedFrom = i;
        }
    }
    if (changedFrom >= 0) Relayout(changedFrom);
    ApplyContentSize();
    // Covers the items that stayed too, since Relayout may have moved them.
    for (auto& [i, r] : shown_)
        if (RecycleListItem* item = r.Get()) Place(item);
    updating_ = false;
}

RecycleListItem* RecycleStaggeredGridView::GetShownItemByItemIndex(int index) const {
    auto it = shown_.find(index);
    return it == shown_.end() ? nullptr : it->second.Get();
}

bool RecycleStaggeredGridView::GetItemPlace(int index, int& column, float& top) const {
    if (index < 0 || index >= static_cast<int>(slots_.size())) return false;
    column = slots_[static_cast<size_t>(index)].column;
    top = slots_[static_cast<size_t>(index)].top;
    return true;
}

// Heights of the remaining indices are kept. Cutting 50 slots to 20 leaves those 20 in place:
// Relayout from the end moves nothing and just rebuilds the column lists and bottoms without the
// dropped ones.
void RecycleStaggeredGridView::SetListItemCount(int count, bool resetPos) {
    count_ = std::max(0, count);
    RecycleAll();
    if (static_cast<int>(slots_.size()) > count_) slots_.resize(static_cast<size_t>(count_));
    Relayout(static_cast<int>(slots_.size()));
    if (resetPos) {
        if (ScrollRect* s = scrollRect()) s->StopMovement();
        SetScrollOffset(1, false, 0);
    }
    UpdateView();
}

void RecycleStaggeredGridView::RefreshAllShownItem() {
    // With shown_ empty, each index in range counts as new, so the provider fills it again and its
    // height is checked.
    RecycleAll();
    UpdateView();
}

// Gives the item back so that UpdateView asks the provider again, measures, and shifts later items
// if the height differs. An index that isn't shown needs nothing now: its height is compared when
// it next comes into range.
void RecycleStaggeredGridView::OnItemSizeChanged(int index) {
    auto it = shown_.find(index);
    if (it == shown_.end()) return;
    if (RecycleListItem* item = it->second.Get()) Recycle(item);
    shown_.erase(it);
    UpdateView();
}

void RecycleStaggeredGridView::MovePanelToItemIndex(int index, float offset) {
    if (count_ == 0) return;
    index = std::clamp(index, 0, count_ - 1);
    if (ScrollRect* s = scrollRect()) s->StopMovement();
    // Every item up to it must be measured to know where it stands.
    while (static_cast<int>(slots_.size()) <= index) MeasureNext(0, -1);
    // The content needs its new height before the target is clamped. With a content of 1000, a
    // view of 300, a top of 900 and an offset of 50, room is 700, so the view stops there and not
    // at 850.
    ApplyContentSize();
    RectTransform* c = content();
    const float room = std::max(0.f, (c ? c->rect().height : 0) - ViewLength(1));
    SetScrollOffset(1, false, std::clamp(slots_[static_cast<size_t>(index)].top - offset, 0.f, room));
    UpdateView();
}

}  // namespace Engine
