/*
 * Checks how a rectangle's anchors, pivot, offsets and size resolve against its parent, and how
 * they hold up when the parent resizes, the object is moved, reparented, converted from a plain
 * transform or instantiated. Most tests start from the same scaled, off-origin parent, so a mix-up
 * of local and world units shows in the numbers. They set anchors first, because offsets and
 * anchored positions are measured from them, then compare local rectangles, local positions and
 * world positions within a small tolerance.
 */
#include "platform/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/GameObject.h"
#include "support/EngineTestFixture.h"

using namespace Engine;

namespace {

class RectTransformTest : public Tovela::Test::EngineTest {};

// Non-fatal checks, so every wrong component is reported in one run. The tolerance is absolute and
// still well above float rounding at the world coordinates near 1000 used here. Failures point at
// this helper, so table tests add a trace naming the case.
void ExpectVec(Vector3 got, Vector3 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
}

void ExpectVec(Vector2 got, Vector2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

// A Rect's x and y are its lower-left corner relative to the pivot, so they are negative when the
// pivot lies inside.
void ExpectRect(Rect got, Rect want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

// A 400 x 200 parent around its centre, placed at world (1000, 500) at scale 2.
RectTransform* Parent() {
    auto* p = RectTransform::Create("parent");
    p->SetSizeDelta({400, 200});
    p->SetPosition({1000, 500, 0});
    p->SetLocalScale({2, 2, 1});
    return p;
}

}  // namespace

TEST_F(RectTransformTest, AnchorsOffsetsAndPivotResolveTheRectangle) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot;
        bool byOffsets;          // set offsetMin/offsetMax instead of anchored position and size
        Vector2 a, b;            // anchoredPosition, sizeDelta  or  offsetMin, offsetMax
        Rect rect;               // expected local rect
        Vector3 local;           // expected local position
    };
    // In the margins case the offsets pull the edges in to x -190 .. 170 and y -80 .. 60. That
    // leaves 360 x 140 around a centre of (-10, -10), which is the local position for a middle
    // pivot. In the upper-right case the pivot is the corner itself, so the rectangle starts at
    // (-40, -40) and the position is (200 - 5, 100 - 5).
    const Case cases[] = {
        {"centred, fixed size", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, false, {10, 20}, {100, 50},
         {-50, -25, 100, 50}, {10, 20, 0}},
        {"stretched over the parent", {0, 0}, {1, 1}, {.5f, .5f}, false, {0, 0}, {0, 0},
         {-200, -100, 400, 200}, {0, 0, 0}},
        {"stretched with margins", {0, 0}, {1, 1}, {.5f, .5f}, true, {10, 20}, {-30, -40},
         {-180, -70, 360, 140}, {-10, -10, 0}},
        {"lower-left corner, pivot there", {0, 0}, {0, 0}, {0, 0}, false, {5, 5}, {50, 60},
         {0, 0, 50, 60}, {-195, -95, 0}},
        {"upper-right corner, pivot there", {1, 1}, {1, 1}, {1, 1}, false, {-5, -5}, {40, 40},
         {-40, -40, 40, 40}, {195, 95, 0}},
        {"stretched across only", {0, .5f}, {1, .5f}, {.5f, .5f}, false, {0, 0}, {-20, 30},
         {-190, -15, 380, 30}, {0, 0, 0}},
        {"bottom strip by offsets", {0, 0}, {1, 0}, {.5f, 0}, true, {0, 0}, {0, 80},
         {-200, 0, 400, 80}, {0, -100, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RectTransform* parent = Parent();
        auto* rt = RectTransform::Create("child", parent);
        rt->SetAnchorMin(c.anchorMin);
        rt->SetAnchorMax(c.anchorMax);
        rt->SetPivot(c.pivot);
        if (c.byOffsets) {
            rt->SetOffsetMin(c.a);
            rt->SetOffsetMax(c.b);
            // Read back after both are set, so a setter for one edge that disturbs the other is
            // caught.
            ExpectVec(rt->offsetMin(), c.a);
            ExpectVec(rt->offsetMax(), c.b);
        } else {
            rt->SetAnchoredPosition(c.a);
            rt->SetSizeDelta(c.b);
        }
        ExpectRect(rt->rect(), c.rect);
        ExpectVec(rt->localPosition(), c.local);
        // World corners: the parent's placement applied to the local corners.
        auto corners = rt->GetWorldCorners();
        // The pivot's world position; corners are then offset from it, also at scale 2. In the
        // centred case it is (1020, 540), and the lower-left corner is (1020 - 100, 540 - 50) =
        // (920, 490). The order checked is lower left, upper left, upper right, lower right.
        const Vector3 base = Vector3(1000, 500, 0) + c.local * 2;
        ExpectVec(corners[0], base + Vector3(c.rect.xMin(), c.rect.yMin(), 0) * 2);
        ExpectVec(corners[1], base + Vector3(c.rect.xMin(), c.rect.yMax(), 0) * 2);
        ExpectVec(corners[2], base + Vector3(c.rect.xMax(), c.rect.yMax(), 0) * 2);
        ExpectVec(corners[3], base + Vector3(c.rect.xMax(), c.rect.yMin(), 0) * 2);
        // Takes the child along, so the next case starts with a new parent.
        Object::DestroyImmediate(parent->gameObject());
    }
}

TEST_F(RectTransformTest, ChildrenFollowWhenTheParentResizes) {
    RectTransform* parent = Parent();
    auto* panel = RectTransform::Create("panel", parent);  // stretched with 10 px margins
    panel->SetAnchorMin({0, 0});
    panel->SetAnchorMax({1, 1});
    panel->SetOffsetMin({10, 10});
    panel->SetOffsetMax({-10, -10});
    auto* badge = RectTransform::Create("badge", panel);  // pinned to the panel's upper-right
    badge->SetAnchorMin({1, 1});
    badge->SetAnchorMax({1, 1});
    badge->SetSizeDelta({20, 20});
    badge->SetAnchoredPosition({-15, -15});

    // Only the parent is touched; the panel and the badge inside it must both follow. Half the new
    // size is 300 x 150, less the 10-pixel margins gives the panel's 290 x 140.
    parent->SetSizeDelta({600, 300});
    ExpectRect(panel->rect(), {-290, -140, 580, 280});
    ExpectVec(badge->anchoredPosition(), {-15, -15});
    ExpectVec(badge->localPosition(), {290 - 15, 140 - 15, 0});
    // Its upper-right corner sits 5 px inside the panel's, which is 10 px inside the parent's.
    ExpectVec(badge->GetWorldCorners()[2], Vector3(1000 + 2 * (300 - 15), 500 + 2 * (150 - 15), 0));

    // Resizing along the stretched axis only.
    panel->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300);
    EXPECT_NEAR(panel->rect().width, 300, 1e-3f);
    // On a stretched axis the size delta is the difference from the anchored span: 300 - 600 =
    // -300. The badge then follows the panel's new right edge at 150.
    EXPECT_NEAR(panel->sizeDelta().x, -300, 1e-3f);
    ExpectVec(badge->localPosition(), {150 - 15, 140 - 15, 0});
}

TEST_F(RectTransformTest, PlainTransformMovesAreTakenIntoTheLayout) {
    RectTransform* parent = Parent();
    auto* rt = RectTransform::Create("child", parent);
    // Both anchors at the lower-right corner, which is (200, -100) from the parent's centre.
    rt->SetAnchorMin({1, 0});
    rt->SetAnchorMax({1, 0});
    rt->SetLocalPosition({150, -60, 3});
    ExpectVec(rt->anchoredPosition(), {150 - 200, -60 + 100});
    rt->Translate({20, 0, 0});  // world units: 10 local units at scale 2
    ExpectVec(rt->anchoredPosition(), {-40, 40});
    // The anchored position is what persists, so the local x is worked out again as 250 - 40 =
    // 210. The height stays 200, so y doesn't change, and z is carried through.
    parent->SetSizeDelta({500, 200});  // the anchor moves right by 50
    ExpectVec(rt->localPosition(), {210, -60, 3});
    ExpectVec(rt->anchoredPosition3D(), {-40, 40, 3});
}

TEST_F(RectTransformTest, ReparentingKeepsAnchoredValuesOrTheWorldPosition) {
    RectTransform* a = Parent();
    auto* b = RectTransform::Create("other parent");
    b->SetSizeDelta({100, 100});
    auto* rt = RectTransform::Create("child", a);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetAnchoredPosition({30, 40});
    ExpectVec(rt->localPosition(), {-170, -60, 0});

    // With false the anchored values are kept and the local position is recomputed: the corner of
    // the 100 x 100 parent is at (-50, -50), so (30, 40) becomes (-20, -10).
    rt->transform()->SetParent(b, false);
    ExpectVec(rt->anchoredPosition(), {30, 40});
    ExpectVec(rt->localPosition(), {-20, -10, 0});

    const Vector3 world = rt->position();
    // With true it is the other way round: the world position is kept and the anchored position is
    // derived from the new local one, measured from the parent's corner at (-200, -100).
    rt->transform()->SetParent(a, true);
    ExpectVec(rt->position(), world);
    ExpectVec(rt->anchoredPosition(), {rt->localPosition().x + 200, rt->localPosition().y + 100});
}

TEST_F(RectTransformTest, ReplacingAPlainTransformKeepsPlacement) {
    GameObject* go = GameObject::Create("plain");
    go->transform()->SetLocalPosition({7, 8, 9});
    GameObject* child = GameObject::Create("child", go->transform());
    child->transform()->SetLocalPosition({1, 2, 0});
    // The child is converted while its parent is still a plain transform, so the parent's later
    // conversion has to carry over a child that is already a rectangle.
    auto* childRect = RectTransform::Ensure(child);
    ASSERT_NE(childRect, nullptr);
    const Vector3 childWorld = childRect->position();

    auto* rt = RectTransform::Ensure(go);
    ASSERT_NE(rt, nullptr);
    // A second call returns the existing rectangle instead of replacing it again.
    EXPECT_EQ(RectTransform::Ensure(go), rt);
    EXPECT_EQ(go->transform(), rt);
    ExpectVec(rt->localPosition(), {7, 8, 9});
    // Transforms are fetched again through their objects here, because converting swaps the
    // object's transform for a new one.
    ExpectVec(child->transform()->position(), childWorld);
    EXPECT_EQ(child->transform()->parent(), rt);
    // The child's anchored position is now read against the new 100 x 100 parent rect.
    ExpectVec(childRect->anchoredPosition(), {1, 2});
    rt->SetSizeDelta({300, 100});
    ExpectVec(childRect->localPosition(), {1, 2, 0});  // centre anchors: the centre did not move
}

TEST_F(RectTransformTest, InstantiateCopiesTheLayoutAndFitsTheNewParent) {
    auto tpl = GameObject::CreateTemplate("popup");
    auto* root = RectTransform::Ensure(tpl.get());
    root->SetAnchorMin({0, 0});
    root->SetAnchorMax({1, 1});
    // A stretched root with a negative delta has a meaningful size only under a parent: 400 - 40
    // by 200 - 40 once it is instantiated below.
    root->SetSizeDelta({-40, -40});
    auto* title = RectTransform::Create("title", root);
    title->SetAnchorMin({0, 1});
    title->SetAnchorMax({1, 1});
    title->SetPivot({0.5f, 1});
    title->SetSizeDelta({0, 50});
    title->SetAnchoredPosition({0, -5});

    RectTransform* parent = Parent();
    GameObject* copy = Object::Instantiate(tpl.get(), parent);
    auto* copyRoot = dynamic_cast<RectTransform*>(copy->transform());
    ASSERT_NE(copyRoot, nullptr);
    ExpectRect(copyRoot->rect(), {-180, -80, 360, 160});
    auto* copyTitle = dynamic_cast<RectTransform*>(copyRoot->Find("title"));
    ASSERT_NE(copyTitle, nullptr);
    ExpectVec(copyTitle->anchoredPosition(), {0, -5});
    // The title spans the copy's 360 pixels and hangs from its top edge at 80, so its pivot is at
    // 80 - 5 = 75 and its rectangle reaches 50 below that.
    ExpectRect(copyTitle->rect(), {-180, -50, 360, 50});
    ExpectVec(copyTitle->localPosition(), {0, 75, 0});
}
