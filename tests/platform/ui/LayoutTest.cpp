// Layout groups, layout elements and content size fitters, laid out by the frame's layout pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiTestScene.h"
#include "platform/ui/VerticalLayoutGroup.h"

using namespace Engine;

namespace {

// Shared set-up for the tests below: each test hangs its own panel under one overlay canvas, fills
// it with children, runs a layout and reads the result back through Place. Expected values are
// therefore pixels from the panel's top-left corner, whichever group arranged them.
class LayoutTest : public Tovela::Test::UiTest {
protected:
    // The base set-up runs first, since the canvas is created in the scene it prepares.
    void SetUp() override {
        UiTest::SetUp();
        canvas_ = OverlayCanvas();
    }
    // A group's object: a rectangle of `size` at the canvas's lower-left corner.
    RectTransform* Panel(Vector2 size) {
        // With both anchors on one point, the size delta is the size itself. The zero pivot then
        // makes the panel grow up and right from the canvas's corner.
        auto* rt = RectTransform::Create("panel", canvas_->transform());
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta(size);
        return rt;
    }
    // A child with the sizes a layout element reports (-1: no say).
    RectTransform* Child(RectTransform* parent, float minSize, float preferred, float flexible, int axis = 1) {
        auto* rt = RectTransform::Create("child", parent);
        auto* e = rt->gameObject()->AddComponent<LayoutElement>();
        if (axis == 1) {
            e->SetMinHeight(minSize);
            e->SetPreferredHeight(preferred);
            e->SetFlexibleHeight(flexible);
        } else {
            e->SetMinWidth(minSize);
            e->SetPreferredWidth(preferred);
            e->SetFlexibleWidth(flexible);
        }
        return rt;
    }
    // The child's rectangle as (left, top, width, height) from the parent's top-left corner,
    // y growing down, as the groups count.
    static Rect Place(RectTransform* child) {
        auto* parent = dynamic_cast<RectTransform*>(child->parent());
        const Vector3 origin = parent->GetWorldCorners()[1];
        const auto c = child->GetWorldCorners();
        return {c[1].x - origin.x, origin.y - c[1].y, c[2].x - c[1].x, c[1].y - c[0].y};
    }

    Canvas* canvas_ = nullptr;
};

}  // namespace

TEST_F(LayoutTest, AColumnPlacesItsChildrenByAlignmentAndShares) {
    struct Case {
        const char* name;
        TextAnchor alignment;
        bool expand;
        std::vector<float> tops, heights;
    };
    // The three children take 50 + 100 + 150, the gaps 20 and the padding 20, so 340 of the 500
    // pixels are used. Centring puts half of the other 160 above the first child: 10 + 80 = 90.
    // Expanding adds 53.333 to each height, so the second child starts at 10 + 103.333 + 10 =
    // 123.333.
    const Case cases[] = {
        {"preferred sizes from the top", TextAnchor::UpperLeft, false, {10, 70, 180}, {50, 100, 150}},
        {"centred in the room left", TextAnchor::MiddleCenter, false, {90, 150, 260}, {50, 100, 150}},
        // Every child flexible: the 160 pixels left go a third to each.
        {"expanded", TextAnchor::UpperLeft, true, {10, 123.333f, 286.667f}, {103.333f, 153.333f, 203.333f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* panel = Panel({200, 500});
        auto* g = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
        g->padding = RectOffset(5, 5, 10, 10);
        g->spacing = 10;
        g->childAlignment = c.alignment;
        g->childForceExpandHeight = c.expand;
        std::vector<RectTransform*> kids = {Child(panel, 0, 50, -1), Child(panel, 0, 100, -1), Child(panel, 0, 150, -1)};
        // Lays out at once, so the rectangles can be read without running a frame.
        LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
        for (size_t i = 0; i < kids.size(); ++i) {
            Rect r = Place(kids[i]);
            EXPECT_NEAR(r.y, c.tops[i], 1e-3f) << i;
            EXPECT_NEAR(r.height, c.heights[i], 1e-3f) << i;
            EXPECT_NEAR(r.width, 190, 1e-3f);  // across: the width inside the padding
            EXPECT_NEAR(r.x, 5, 1e-3f);
        }
        // The group's own sizes include padding and gaps. The children's minimums are 0, which
        // leaves 20 + 20 = 40 for the minimum height. Neither figure changes with alignment or
        // expansion.
        EXPECT_FLOAT_EQ(g->preferredHeight(), 340);
        EXPECT_FLOAT_EQ(g->minHeight(), 40);
        // All cases share the canvas, so each removes its panel and, with it, the children.
        Object::DestroyImmediate(panel->gameObject());
    }
}

TEST_F(LayoutTest, ARowSharesByFlexibilityOrShrinksTowardsTheMinimum) {
    struct Case {
        const char* name;
        float width;
        std::vector<float> mins, preferred, flexible;
        std::vector<float> widths;
    };
    // At width 180 the minimums sum to 60 and the preferred sizes to 300, so (180 - 60) / (300 -
    // 60) = 0.5 and each child gets 20 + 0.5 * 80 = 60. At width 30 the children still take 60 and
    // run past the panel's right edge. In the first case nothing is preferred, so all 400 pixels
    // are split 1:2:1.
    const Case cases[] = {
        {"flexible shares", 400, {0, 0, 0}, {0, 0, 0}, {1, 2, 1}, {100, 200, 100}},
        {"halfway between minimum and preferred", 180, {20, 20, 20}, {100, 100, 100}, {0, 0, 0}, {60, 60, 60}},
        {"below the minimum keeps the minimum", 30, {20, 20, 20}, {100, 100, 100}, {0, 0, 0}, {20, 20, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* panel = Panel({c.width, 100});
        auto* g = panel->gameObject()->AddComponent<HorizontalLayoutGroup>();
        // Without this, children with flexibility 0 could be given a share of spare room, and the
        // widths would no longer follow from the table alone.
        g->childForceExpandWidth = false;
        std::vector<RectTransform*> kids;
        for (size_t i = 0; i < c.mins.size(); ++i) kids.push_back(Child(panel, c.mins[i], c.preferred[i], c.flexible[i], 0));
        Frames(1);  // laid out at the start of the frame
        float x = 0;
        for (size_t i = 0; i < kids.size(); ++i) {
            Rect r = Place(kids[i]);
            EXPECT_NEAR(r.width, c.widths[i], 1e-3f) << i;
            // The expected left edge adds up the table's widths, not the measured ones, so one
            // wrong width doesn't shift what is expected of its neighbours.
            EXPECT_NEAR(r.x, x, 1e-3f) << i;
            x += c.widths[i];
        }
        Object::DestroyImmediate(panel->gameObject());
    }
}

TEST_F(LayoutTest, LabelsReportTheirTextAndIgnoredChildrenStayPut) {
    RectTransform* panel = Panel({500, 100});
    auto* g = panel->gameObject()->AddComponent<HorizontalLayoutGroup>();
    // The panel is far wider than its content; with expansion off, the label keeps its preferred
    // width and can be compared with its text.
    g->childForceExpandWidth = false;
    g->spacing = 5;
    auto* label = RectTransform::Create("label", panel)->gameObject()->AddComponent<Text>();
    label->fontSize = 20;
    label->SetText("Hello");  // about 50.7 px of DejaVu Sans at 20 px
    RectTransform* ignored = Child(panel, 0, 300, -1, 0);
    // The ignored child sits between the two others and prefers 300 pixels, so counting it or its
    // gap by mistake would show in both the position of the last child and the group's preferred
    // width.
    ignored->GetComponent<LayoutElement>()->SetIgnoreLayout(true);
    ignored->SetAnchoredPosition({7, 7});
    RectTransform* after = Child(panel, 0, 40, -1, 0);
    LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
    const float width = Place(label->rectTransform()).width;
    EXPECT_NEAR(width, 50.69f, 0.05f);
    EXPECT_FLOAT_EQ(Place(after).x, width + 5);
    EXPECT_EQ(ignored->anchoredPosition(), Vector2(7, 7));
    // Two children count, so there is one gap: about 50.69 + 5 + 40 = 95.69.
    EXPECT_FLOAT_EQ(LayoutUtility::GetPreferredWidth(panel), width + 5 + 40);
}

TEST_F(LayoutTest, AGridFillsFromItsCornerAlongItsAxis) {
    struct Case {
        const char* name;
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Axis axis;
        GridLayoutGroup::Constraint constraint;
        float width;
        std::vector<Vector2> topLefts;
    };
    // Cells step by 110 across and 60 down, size plus spacing. From the lower right, five cells in
    // two columns need three rows, so the first lands at (110, 120): the corner is that of the
    // block of cells, not of the 400-pixel panel. In the flexible case three columns take 320 of
    // the 330 pixels and a fourth would need 430.
    const Case cases[] = {
        {"two columns", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Horizontal,
         GridLayoutGroup::Constraint::FixedColumnCount, 400, {{0, 0}, {110, 0}, {0, 60}, {110, 60}, {0, 120}}},
        {"two columns from the lower right", GridLayoutGroup::Corner::LowerRight, GridLayoutGroup::Axis::Horizontal,
         GridLayoutGroup::Constraint::FixedColumnCount, 400, {{110, 120}, {0, 120}, {110, 60}, {0, 60}, {110, 0}}},
        {"two rows, down first", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Vertical,
         GridLayoutGroup::Constraint::FixedRowCount, 400, {{0, 0}, {0, 60}, {110, 0}, {110, 60}, {220, 0}}},
        {"as many columns as fit", GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Horizontal,
         GridLayoutGroup::Constraint::Flexible, 330, {{0, 0}, {110, 0}, {220, 0}, {0, 60}, {110, 60}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RectTransform* panel = Panel({c.width, 300});
        auto* g = panel->gameObject()->AddComponent<GridLayoutGroup>();
        g->cellSize = {100, 50};
        g->spacing = {10, 10};
        g->startCorner = c.corner;
        g->startAxis = c.axis;
        g->constraint = c.constraint;
        // Set for the flexible case too, where three columns come out, showing that the count has
        // no say there.
        g->SetConstraintCount(2);
        std::vector<RectTransform*> kids;
        for (int i = 0; i < 5; ++i) kids.push_back(RectTransform::Create("cell", panel));
        LayoutRebuilder::ForceRebuildLayoutImmediate(panel);
        for (size_t i = 0; i < kids.size(); ++i) {
            Rect r = Place(kids[i]);
            EXPECT_NEAR(r.x, c.topLefts[i].x, 1e-3f) << i;
            EXPECT_NEAR(r.y, c.topLefts[i].y, 1e-3f) << i;
            EXPECT_NEAR(r.width, 100, 1e-3f);
            EXPECT_NEAR(r.height, 50, 1e-3f);
        }
        Object::DestroyImmediate(panel->gameObject());
    }
}

TEST_F(LayoutTest, AFitterSizesAScrollContentToItsColumn) {
    RectTransform* panel = Panel({200, 100});
    // With the pivot on the top edge, a change of height moves the bottom edge and leaves the top
    // where it is, as scrolled content needs.
    panel->SetPivot({0, 1});
    auto* g = panel->gameObject()->AddComponent<VerticalLayoutGroup>();
    g->childForceExpandHeight = false;
    g->spacing = 10;
    auto* fit = panel->gameObject()->AddComponent<ContentSizeFitter>();
    fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 4; ++i) Child(panel, 0, 50, -1);
    Frames(1);
    EXPECT_FLOAT_EQ(panel->rect().height, 4 * 50 + 3 * 10);
    EXPECT_FLOAT_EQ(panel->rect().width, 200);  // unconstrained
    // A child more, laid out by the next frame.
    Child(panel, 0, 50, -1);
    Frames(1);
    EXPECT_FLOAT_EQ(panel->rect().height, 5 * 50 + 4 * 10);
    // The five children have a minimum of 0, so just the four gaps of 10 remain.
    fit->verticalFit = ContentSizeFitter::FitMode::MinSize;
    Frames(1);
    EXPECT_FLOAT_EQ(panel->rect().height, 40);
}
