/*
 * Shows a contiguous run of items whose lengths are known only once they have been made.
 * UpdateView looks up the range for the scroll offset in the table of lengths, has ShowRange make
 * and measure the missing items, and repeats when a measurement changed the table, since the range
 * may then have moved. It shifts the offset along the way to hold the view still, and places the
 * items last. The other entry points edit the count, lengths or offset and then call UpdateView,
 * which does nothing until InitListView has run.
 */
#include "platform/ui/RecycleListView.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/ui/LayoutRebuilder.h"

namespace Engine {

namespace {
constexpr float kSubPixel = 0.5f;
}  // namespace

void RecycleListView::InitListView(int itemTotalCount, ItemProvider provider) {
    provider_ = std::move(provider);
    ListenToScroll();
    SetupContent();
    count_ = std::max(0, itemTotalCount);
    // Each item starts at the default length, so the table has to be filled before UpdateView
    // looks positions up in it.
    sizes_.Reset(count_, DefaultLength());
    MarkInited();
    SetScrollOffset(axis(), fromEnd(), 0);
    UpdateView();
}

// Anchors and pivot sit on the edge where the list starts, so a change of content length moves the
// far end and leaves the start in place.
void RecycleListView::SetupContent() {
    RectTransform* c = content();
    if (!c) return;
    switch (arrangeType) {
        case ArrangeType::TopToBottom: c->SetAnchorMin({0, 1}); c->SetAnchorMax({1, 1}); c->SetPivot({0.5f, 1}); break;
        case ArrangeType::BottomToTop: c->SetAnchorMin({0, 0}); c->SetAnchorMax({1, 0}); c->SetPivot({0.5f, 0}); break;
        case ArrangeType::LeftToRight: c->SetAnchorMin({0, 0}); c->SetAnchorMax({0, 1}); c->SetPivot({0, 0.5f}); break;
        case ArrangeType::RightToLeft: c->SetAnchorMin({1, 0}); c->SetAnchorMax({1, 1}); c->SetPivot({1, 0.5f}); break;
    }
    // Stretched across the list's axis, and not shifted across it.
    Vector2 sd = c->sizeDelta();
    Vector2 ap = c->anchoredPosition();
    if (axis() == 1) sd.x = ap.x = 0;
    else sd.y = ap.y = 0;
    c->SetSizeDelta(sd);
    c->SetAnchoredPosition(ap);
}

// Includes the spacing, as the measured lengths do, but no item Padding; an item that has some is
// corrected when it is measured. 100 stands in when no template has a RectTransform.
float RecycleListView::DefaultLength() const {
    for (auto& p : itemPrefabs) {
        if (!p) continue;
        if (auto* rt = dynamic_cast<RectTransform*>(p->transform())) {
            const Rect r = rt->rect();
            return (axis() == 1 ? r.height : r.width) + itemSpacing;
        }
    }
    return 100 + itemSpacing;
}

void RecycleListView::ApplyContentSize() {
    RectTransform* c = content();
    if (!c) return;
    Vector2 sd = c->sizeDelta();
    // Each length carries the spacing after its item, so the last one is removed: three items of
    // 100 with spacing 10 give 330 - 10 = 320.
    const float total = std::max(0.f, sizes_.Total() - (count_ > 0 ? itemSpacing : 0));
    if (axis() == 1) sd.y = total;
    else sd.x = total;
    if (sd != c->sizeDelta()) c->SetSizeDelta(sd);
}

float RecycleListView::Measure(RecycleListItem* item) const {
    RectTransform* rt = item->rectTransform();
    if (!rt) return itemSpacing;
    // Layout must run now, or the rect could still have the size from before the provider filled
    // the item.
    LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
    const Rect r = rt->rect();
    return (axis() == 1 ? r.height : r.width) + item->Padding + itemSpacing;
}

void RecycleListView::Place(RecycleListItem* item) const {
    RectTransform* rt = item->rectTransform();
    if (!rt) return;
    const float start = sizes_.Start(item->ItemIndex);
    Vector2 anchor, pos;
    switch (arrangeType) {
        case ArrangeType::TopToBottom: anchor = {0.5f, 1}; pos = {0, -start}; break;
        case ArrangeType::BottomToTop: anchor = {0.5f, 0}; pos = {0, start}; break;
        case ArrangeType::LeftToRight: anchor = {0, 0.5f}; pos = {start, 0}; break;
        case ArrangeType::RightToLeft: anchor = {1, 0.5f}; pos = {-start, 0}; break;
    }
    if (rt->anchorMin() != anchor || rt->anchorMax() != anchor || rt->pivot() != anchor) {
        // The size is read before the anchors change because stretched anchors contribute to it.
        // Once both anchors coincide, sizeDelta is the size itself, so writing it back keeps the
        // item's dimensions.
        const Vector2 size = rt->rect().size();
        rt->SetAnchorMin(anchor);
        rt->SetAnchorMax(anchor);
        rt->SetPivot(anchor);
        rt->SetSizeDelta(size);
    }
    if (rt->anchoredPosition() != pos) rt->SetAnchoredPosition(pos);
}

RecycleListItem* RecycleListView::Provide(int index) {
    RecycleListItem* item = provider_ ? provider_(this, index) : nullptr;
    if (!item) {
        Log::Error("recycling list '" + gameObject()->name() + "': the item provider gave no item for index " + std::to_string(index));
        return nullptr;
    }
    item->ItemIndex = index;
    item->ParentListView = this;
    return item;
}

void RecycleListView::RecycleAll() {
    for (auto& r : shown_)
        if (RecycleListItem* item = r.Get()) Recycle(item);
    shown_.clear();
    shownFirst_ = 0;
}

// Makes the shown range cover first..last; items made here are measured, and `changed` says
// whether a measured length differed from what was counted.
void RecycleListView::ShowRange(int first, int last, bool recycleOutside, bool& changed) {
    // One less than shownFirst_ when nothing is shown.
    const int shownLast = shownFirst_ + static_cast<int>(shown_.size()) - 1;
    if (shown_.empty() || last < shownFirst_ || first > shownLast) {
        if (recycleOutside) RecycleAll();
        if (!shown_.empty()) {
            // Keep what is shown and only grow towards the new range.
            first = std::min(first, shownFirst_);
            last = std::max(last, shownLast);
        } else {
            shownFirst_ = first;
        }
    } else if (recycleOutside) {
        while (!shown_.empty() && shownFirst_ < first) {
            if (RecycleListItem* item = shown_.front().Get()) Recycle(item);
            shown_.erase(shown_.begin());
            ++shownFirst_;
        }
        while (!shown_.empty() && shownFirst_ + static_cast<int>(shown_.size()) - 1 > last) {
            if (RecycleListItem* item = shown_.back().Get()) Recycle(item);
            shown_.pop_back();
        }
        if (shown_.empty()) shownFirst_ = first;
    }
    auto measure = [&](RecycleListItem* item, int index) {
        if (!item) return;
        const float length = Measure(item);
        // The tolerance stops rounding noise from counting as a change and causing another pass.
        if (std::fabs(length - sizes_.Length(index)) > 0.001f) {
            sizes_.SetLength(index, length);
            changed = true;
        }
    };
    // Before the shown range, nearest first, then after it.
    for (int i = shownFirst_ - 1; i >= first; --i) {
        RecycleListItem* item = Provide(i);
        // A null item is stored as well. The slot at position k stands for index shownFirst_ + k,
        // so leaving one out would shift the lookups after it.
        shown_.insert(shown_.begin(), Ref<RecycleListItem>(item));
        shownFirst_ = i;
        measure(item, i);
    }
    for (int i = shownFirst_ + static_cast<int>(shown_.size()); i <= last; ++i) {
        RecycleListItem* item = Provide(i);
        shown_.emplace_back(item);
        measure(item, i);
    }
}

void RecycleListView::UpdateView() {
    // Turns away nested calls, such as one from the provider, while the shown run is being
    // rebuilt.
    if (!isInited() || updating_) return;
    updating_ = true;
    if (count_ == 0 || !content() || !viewport()) {
        RecycleAll();
        ApplyContentSize();
        updating_ = false;
        return;
    }
    const int a = axis();
    const bool end = fromEnd();
    const float view = ViewLength(a);
    // Items measured before the top of the view move what is in view; keep that still.
    const float s0 = ScrollOffset(a, end);
    const int anchor = sizes_.IndexAt(s0);
    // With items of 100 and an offset of 250, the anchor is item 2 at -50 in the view. If item 0
    // then measures 140, item 2 starts at 240 and the corrected offset is 290, which leaves it at
    // -50.
    const float anchorInView = sizes_.Start(anchor) - s0;
    // New lengths can bring further unmeasured items into range, so the lookup repeats until
    // nothing changes, but at most four times.
    for (int pass = 0; pass < 4; ++pass) {
        const float s = ScrollOffset(a, end);
        // Half a pixel at either end shows nothing (and float offsets far down a long list are
        // that coarse): an item is in range when more than that of it is.
        const int first = sizes_.IndexAt(std::max(0.f, s - cacheMargin) + kSubPixel);
        const int last = sizes_.IndexAt(s + view + cacheMargin - kSubPixel);
        bool changed = false;
        // Only the first pass recycles. Later ones just extend the run, so an item is not dropped
        // and made again while the lengths settle.
        ShowRange(first, last, pass == 0, changed);
        if (!changed) break;
        ApplyContentSize();
        const float corrected = sizes_.Start(anchor) - anchorInView;
        // A list resting at its start stays there instead of following the anchor.
        if (s0 > 0 && std::fabs(corrected - s) > 0.001f) SetScrollOffset(a, end, std::max(0.f, corrected));
    }
    // The loop can end without setting the size, for instance when only the count changed, so it
    // is applied here too.
    ApplyContentSize();
    // Placing waits for the final lengths, since an item's start is the sum of those before it.
    for (auto& r : shown_)
        if (RecycleListItem* item = r.Get()) Place(item);
    updating_ = false;
}

int RecycleListView::ShownItemCount() const {
    int n = 0;
    // Slots the provider left empty are not counted, so this can be less than the length of the
    // shown run.
    for (auto& r : shown_) n += r ? 1 : 0;
    return n;
}

RecycleListItem* RecycleListView::GetShownItemByItemIndex(int index) const {
    const int at = index - shownFirst_;
    if (at < 0 || at >= static_cast<int>(shown_.size())) return nullptr;
    return shown_[static_cast<size_t>(at)].Get();
}

void RecycleListView::SetListItemCount(int count, bool resetPos) {
    count_ = std::max(0, count);
    // Items that stay in the list keep their measured lengths until they are shown and measured
    // again, which keeps the offset meaningful when resetPos is false.
    sizes_.Resize(count_, DefaultLength());
    RecycleAll();
    if (resetPos) {
        if (ScrollRect* s = scrollRect()) s->StopMovement();
        SetScrollOffset(axis(), fromEnd(), 0);
    }
    UpdateView();
}

void RecycleListView::RefreshAllShownItem() {
    RecycleAll();
    UpdateView();
}

void RecycleListView::RefreshItemByItemIndex(int index) {
    RecycleListItem* old = GetShownItemByItemIndex(index);
    if (!old) return;
    // The old item goes back first so that the provider can take it again for the same index.
    Recycle(old);
    RecycleListItem* item = Provide(index);
    // The slot is overwritten in place, even with null, so the neighbours keep their indices. With
    // null the former length stays in the table.
    shown_[static_cast<size_t>(index - shownFirst_)] = item;
    if (item) sizes_.SetLength(index, Measure(item));
    UpdateView();
}

void RecycleListView::OnItemSizeChanged(int index) {
    // An item that is not shown has nothing to measure; its length is updated when it next comes
    // into range.
    if (RecycleListItem* item = GetShownItemByItemIndex(index)) sizes_.SetLength(index, Measure(item));
    UpdateView();
}

void RecycleListView::MovePanelToItemIndex(int index, float offset) {
    if (count_ == 0) return;
    index = std::clamp(index, 0, count_ - 1);
    if (ScrollRect* s = scrollRect()) s->StopMovement();
    // Ten items of 100 with spacing 10 and a view of 400 leave room for 1100 - 10 - 400 = 690.
    // Moving to item 9, which starts at 990, therefore stops at 690, with the list's end at the
    // view's edge.
    const float room = std::max(0.f, ContentLength() - itemSpacing - ViewLength(axis()));
    SetScrollOffset(axis(), fromEnd(), std::clamp(sizes_.Start(index) - offset, 0.f, room));
    UpdateView();
}

}  // namespace Engine
