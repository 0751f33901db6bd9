// Bounds, rectangle offsets and rays: the geometry scripts and layouts rely on.
#include <gtest/gtest.h>

#include "platform/engine/Bounds.h"
#include "platform/engine/Ray.h"
#include "platform/engine/RectOffset.h"

using namespace Engine;

// Built from centre and size, so size 2 reaches from -1 to 1 and (1, 1, 1) is a corner. The point
// (3, -2, 0) moves only the faces it lies beyond. Shrinking by more than the size stops at 0 and
// does not turn the box inside out.
TEST(Bounds, ContainsIncludesTheFacesAndEncapsulateGrowsToThePoint) {
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.Contains({1, 1, 1}));
    EXPECT_FALSE(b.Contains({1.01f, 0, 0}));
    b.Encapsulate(Vector3{3, -2, 0});
    EXPECT_EQ(b.min(), Vector3(-1, -2, -1));
    EXPECT_EQ(b.max(), Vector3(3, 1, 1));
    b.Expand(-100);
    EXPECT_EQ(b.size(), Vector3(0, 0, 0));
}

TEST(Bounds, RaysEnterAtTheNearFaceOrMiss) {
    Bounds b({0, 0, 10}, {2, 2, 2});
    struct Case {
        Ray ray;
        bool hit;
        float distance;
    };
    // In the last case the ray crosses z = 9 after moving 1 on each axis and x = -1 after moving
    // 2. It is inside once past both, at a length of 2 times the root of 2.
    const Case cases[] = {
        {Ray({0, 0, 0}, {0, 0, 1}), true, 9},
        {Ray({0, 0, 0}, {0, 0, -1}), false, 0},  // pointing away
        {Ray({5, 0, 0}, {0, 0, 1}), false, 0},   // parallel, outside the slab
        {Ray({0, 0, 10}, {1, 0, 0}), true, 0},   // starting inside
        {Ray({-3, 0, 8}, {1, 0, 1}), true, 2 * std::sqrt(2.f)},
    };
    for (const auto& c : cases) {
        // Starts at -1 to show that a miss sets the distance to 0.
        float d = -1;
        EXPECT_EQ(b.IntersectRay(c.ray, d), c.hit);
        EXPECT_NEAR(d, c.distance, 1e-4f);
    }
}

TEST(Bounds, OverlapAndClosestPoint) {
    Bounds a({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(a.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));  // touching faces
    EXPECT_FALSE(a.Intersects(Bounds({2.5f, 0, 0}, {2, 2, 2})));
    EXPECT_EQ(a.ClosestPoint({5, 0.5f, -3}), Vector3(1, 0.5f, -1));
    // The nearest point is (1, 0, 0), which is 2 away, so 4 squared.
    EXPECT_FLOAT_EQ(a.SqrDistance({3, 0, 0}), 4);
}

// The edges are left 1, right 2, top 3, bottom 4. With y up, y is the lower edge: 10 - 4 = 6, and
// the height grows by 3 + 4 to 107.
TEST(RectOffset, AddsAndRemovesItsEdgesWithYUp) {
    RectOffset o(1, 2, 3, 4);
    EXPECT_EQ(o.horizontal(), 3);
    EXPECT_EQ(o.vertical(), 7);
    EXPECT_EQ(o.Add(Rect(10, 10, 100, 100)), Rect(9, 6, 103, 107));
    EXPECT_EQ(o.Remove(o.Add(Rect(10, 10, 100, 100))), Rect(10, 10, 100, 100));
}

// (0, 3, 4) has length 5, so 5 units along it is the same point. A zero direction stays zero
// instead of being divided by its length.
TEST(Ray, DirectionsAreUnitLength) {
    EXPECT_EQ(Ray({0, 0, 0}, {0, 3, 4}).GetPoint(5), Vector3(0, 3, 4));
    EXPECT_EQ(Ray2D({1, 1}, {0, 0}).direction, Vector2(0, 0));
    EXPECT_EQ(Ray2D({1, 1}, {2, 0}).GetPoint(2), Vector2(3, 1));
}
