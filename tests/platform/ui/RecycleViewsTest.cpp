// The recycling scroll views: only what is in view (plus the margin) alive, items recycled as
// the content moves, every index provided once on a pass from end to end, jumps and refreshes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "platform/ui/RecycleGridView.h"
#include "platform/ui/RecycleListView.h"
#include "platform/ui/RecycleStaggeredGridView.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/UiTestScene.h"

using namespace Engine;

namespace {

class RecycleViewsTest : public Tovela::Test::UiTest {
protected:
    // A 400 x 400 viewport with a scroll rect whose content the view arranges, and item
    // templates of 100 and 150 pixels.
    template <class View>
    View* MakeView() {
        Canvas* canvas = OverlayCanvas();
        Image* view = Box(canvas, "view", {100, 100, 400, 400});
        scroll_ = view->gameObject()->AddComponent<ScrollRect>();
        content_ = RectTransform::Create("content", view->transform());
        scroll_->content = content_;
        auto* v = view->gameObject()->AddComponent<View>();
        small_ = GameObject::CreateTemplate("small");
        RectTransform::Ensure(small_.get())->SetSizeDelta({300, 100});
        large_ = GameObject::CreateTemplate("large");
        RectTransform::Ensure(large_.get())->SetSizeDelta({300, 150});
        v->itemPrefabs = {small_.get(), large_.get()};
        return v;
    }
    // Offsets the content by `dy` pixels a frame until `until` says stop.
    void ScrollBy(float dy) {
        Vector2 p = content_->anchoredPosition();
        content_->SetAnchoredPosition({p.x, p.y + dy});
        Frames(1);
    }
    int Alive() const {
        int n = 0;
        for (int i = 0; i < content_->childCount(); ++i) n += content_->GetChild(i)->gameObject()->activeSelf() ? 1 : 0;
        return n;
    }
    // Top of an item below the content's top, in pixels.
    float TopOf(RecycleItemBase* item) const {
        return content_->GetWorldCorners()[1].y - item->rectTransform()->GetWorldCorners()[1].y;
    }

    ScrollRect* scroll_ = nullptr;
    RectTransform* content_ = nullptr;
    std::shared_ptr<GameObject> small_, large_;
};

}  // namespace

TEST_F(RecycleViewsTest, TenThousandItemsScrolledEndToEndKeepOnlyTheVisibleOnesAlive) {
    auto* view = MakeView<RecycleListView>();
    view->cacheMargin = 100;
    std::map<int, int> provided;
    view->InitListView(10000, [&](RecycleListView* v, int index) {
        ++provided[index];
        RecycleListItem* item = v->NewListViewItem("small");
        item->UserIntData1 = index;
        return item;
    });
    EXPECT_FLOAT_EQ(content_->rect().height, 10000 * 100);
    // 400 pixels of view and 100 beyond its far end, of 100-pixel items.
    EXPECT_EQ(view->ShownItemCount(), 5);
    const int limit = 400 / 100 + 2 * 100 / 100 + 1;
    int most = 0;
    float lastTop = -1;
    while (content_->anchoredPosition().y < 10000 * 100 - 400) {
        ScrollBy(437);
        most = std::max(most, Alive());
        // The item at the viewport's top is the one the offset says.
        const int top = static_cast<int>(content_->anchoredPosition().y) / 100;
        RecycleListItem* item = view->GetShownItemByItemIndex(top);
        ASSERT_NE(item, nullptr) << top;
        EXPECT_EQ(item->UserIntData1, top);
        EXPECT_FLOAT_EQ(TopOf(item), static_cast<float>(top) * 100);
        EXPECT_GT(TopOf(item), lastTop);
        lastTop = TopOf(item);
    }
    EXPECT_LE(most, limit);
    EXPECT_LE(view->createdCount(), limit + 1);
    ASSERT_EQ(provided.size(), 10000u);
    for (auto& [index, times] : provided) ASSERT_EQ(times, 1) << "index " << index;
}

TEST_F(RecycleViewsTest, DraggingTheListRecyclesWithTheScrollRect) {
    auto* view = MakeView<RecycleListView>();
    view->InitListView(50, [](RecycleListView* v, int) { return v->NewListViewItem("small"); });
    Touch(TouchPhase::Began, {300, 300});
    for (int i = 1; i <= 10; ++i) Touch(TouchPhase::Moved, {300, 300 + 100.f * static_cast<float>(i)});
    Touch(TouchPhase::Ended, {300, 1300});
    Frames(2);
    EXPECT_GT(content_->anchoredPosition().y, 900);
    RecycleListItem* top = view->GetShownItemByItemIndex(static_cast<int>(content_->anchoredPosition().y) / 100);
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(view->GetShownItemByItemIndex(0), nullptr);
}

TEST_F(RecycleViewsTest, JumpsRefreshesAndMixedSizes) {
    auto* view = MakeView<RecycleListView>();
    view->cacheMargin = 0;
    std::vector<int> provided;
    // Every third item is a large one.
    view->InitListView(1000, [&](RecycleListView* v, int index) {
        provided.push_back(index);
        return v->NewListViewItem(index % 3 == 2 ? "large" : "small");
    });
    view->MovePanelToItemIndex(600, 0);
    RecycleListItem* item = view->GetShownItemByItemIndex(600);
    ASSERT_NE(item, nullptr);
    // Items before it are counted at the first template's length until seen; only item 2 has
    // been seen, 50 pixels longer.
    EXPECT_FLOAT_EQ(TopOf(item), 600 * 100 + 50);
    EXPECT_FLOAT_EQ(content_->anchoredPosition().y, 600 * 100 + 50);
    EXPECT_EQ(view->GetShownItemByItemIndex(602)->ItemPrefabName, "large");

    // Back up by 250 pixels with 200 pixels of margin: 595 .. 599 are measured, 596 and 599
    // longer than counted. 597 is at the top of the view, 50 pixels above its edge; the
    // content moves by what 596 added above it, so 597 stays where the scroll put it.
    view->cacheMargin = 200;
    ScrollBy(-250);
    RecycleListItem* at = view->GetShownItemByItemIndex(597);
    ASSERT_NE(at, nullptr);
    const float viewTop = scroll_->viewRect()->GetWorldCorners()[1].y;
    EXPECT_FLOAT_EQ(viewTop - at->rectTransform()->GetWorldCorners()[1].y, -50);
    EXPECT_FLOAT_EQ(content_->anchoredPosition().y, 60050 - 250 + 50);
    EXPECT_FLOAT_EQ(TopOf(item), 60050 + 100);  // 596 and 599 are 50 longer

    provided.clear();
    view->RefreshAllShownItem();
    EXPECT_EQ(static_cast<int>(provided.size()), view->ShownItemCount());
    provided.clear();
    view->RefreshItemByItemIndex(600);
    EXPECT_EQ(provided, std::vector<int>{600});

    view->SetListItemCount(3, true);
    EXPECT_EQ(view->ShownItemCount(), 3);
    EXPECT_FLOAT_EQ(content_->anchoredPosition().y, 0);
    EXPECT_FLOAT_EQ(content_->rect().height, 100 + 100 + 150);
}

TEST_F(RecycleViewsTest, AGridKeepsTheRowsInViewAndTellsEachCellItsPlace) {
    auto* view = MakeView<RecycleGridView>();
    view->gridFixedType = RecycleGridView::GridFixedType::ColumnCountFixed;
    view->fixedRowOrColumnCount = 4;
    view->itemSize = {90, 90};
    view->itemPadding = {10, 10};
    view->cacheMargin = 0;
    std::map<int, std::pair<int, int>> cells;
    view->InitGridView(1000, [&](RecycleGridView* v, int index, int row, int column) {
        cells[index] = {row, column};
        return v->NewListViewItem("small");
    });
    EXPECT_EQ(view->RowCount(), 250);
    EXPECT_FLOAT_EQ(content_->rect().height, 250 * 100 - 10);
    EXPECT_EQ(view->ShownItemCount(), 4 * 4);  // rows 0 .. 3 fill the 400-pixel view
    EXPECT_EQ(cells[6], std::make_pair(1, 2));
    RecycleGridViewItem* six = view->GetShownItemByItemIndex(6);
    EXPECT_EQ(six->rectTransform()->anchoredPosition(), Vector2(200, -100));
    EXPECT_EQ(six->rectTransform()->rect().size(), Vector2(90, 90));
    view->MovePanelToItemIndex(517);
    EXPECT_FLOAT_EQ(content_->anchoredPosition().y, 129 * 100);
    EXPECT_NE(view->GetShownItemByItemIndex(516), nullptr);
    EXPECT_EQ(view->GetShownItemByItemIndex(6), nullptr);
    EXPECT_LE(view->createdCount(), 2 * 4 * 5);
}

TEST_F(RecycleViewsTest, AStaggeredGridPutsEachItemUnderTheShortestColumn) {
    auto* view = MakeView<RecycleStaggeredGridView>();
    view->columnCount = 2;
    view->itemSpacing = 10;
    view->cacheMargin = 0;
    std::map<int, int> provided;
    // Heights 100, 150, 100, 150, ...: small and large in turn.
    view->InitStaggeredGridView(500, [&](RecycleStaggeredGridView* v, int index) {
        ++provided[index];
        return v->NewListViewItem(index % 2 ? "large" : "small");
    });
    EXPECT_FLOAT_EQ(view->columnWidth(), 200);
    struct Place {
        int column;
        float top;
    };
    const Place expected[] = {{0, 0}, {1, 0}, {0, 110}, {1, 160}, {0, 220}};
    for (int i = 0; i < 5; ++i) {
        int column = -1;
        float top = -1;
        ASSERT_TRUE(view->GetItemPlace(i, column, top)) << i;
        EXPECT_EQ(column, expected[i].column) << i;
        EXPECT_FLOAT_EQ(top, expected[i].top) << i;
    }
    EXPECT_EQ(view->GetShownItemByItemIndex(1)->rectTransform()->rect().width, 200);
    const int shownAtTop = view->ShownItemCount();
    for (int i = 0; i < 100; ++i) ScrollBy(97);
    EXPECT_LE(view->ShownItemCount(), shownAtTop + 2);
    EXPECT_LT(view->measuredCount(), 500);
    view->MovePanelToItemIndex(400);
    int column;
    float top;
    ASSERT_TRUE(view->GetItemPlace(400, column, top));
    EXPECT_FLOAT_EQ(content_->anchoredPosition().y, top);
    ASSERT_NE(view->GetShownItemByItemIndex(400), nullptr);
    EXPECT_FLOAT_EQ(TopOf(view->GetShownItemByItemIndex(400)), top);
    EXPECT_LE(view->createdCount(), 2 * shownAtTop + 4);
}
