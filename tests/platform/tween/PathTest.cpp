/*
 * Checks path geometry on its own, then as the motion of objects. Paths are built straight from
 * point lists and sampled at fractions, either by segment or by travelled length. The tween tests
 * then start from the object's current position, which becomes the first point of the path, and
 * check closing, waypoint calls, local and relative coordinates, and turning towards the way
 * ahead. Linear paths are used there because their corners and directions can be worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include "platform/engine/GameObject.h"
#include "platform/tween/PathTweener.h"
#include "platform/tween/TweenPath.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/tween/TweenFixture.h"

using namespace Engine;

namespace {

class PathTest : public Tovela::Test::TweenTest {};

// Compares axis by axis, so a failure names the axis as well as the case given in the text.
void ExpectNear(Vector3 got, Vector3 want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what;
}

}  // namespace

// The expected curve points follow from the middle of a segment. Catmull-Rom gives (-p0 + 9p1 +
// 9p2 - p3) / 16, so x is (9 + 18 - 3) / 16 = 1.5 and y is (9 - 1) / 16 = 0.5. The cubic gives (p0
// + 3p1 + 3p2 + p3) / 8 = (0.5, 0.75), and the left-over quadratic gives (p0 + 2p1 + p2) / 4 = (2,
// 1).
TEST(TweenPath, EachPathTypeThroughKnownPoints) {
    struct Case {
        PathType type;
        std::vector<Vector3> points;
        double fraction;
        // When false, the fraction is shared evenly between segments whatever their length: 0.75
        // of two segments is 1.5 segments. When true, it is a share of the whole length.
        bool constantSpeed;
        Vector3 expected;
    } cases[] = {
        // Straight segments of lengths 3 and 4: at constant speed a quarter is 1.75 along.
        {PathType::Linear, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, 0.25, true, {1.75f, 0, 0}},
        {PathType::Linear, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, 0.5, true, {3, 0.5f, 0}},
        {PathType::Linear, {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}, 0.75, false, {3, 2, 0}},  // half of the second segment
        // Catmull-Rom goes through every point; the middle of the middle segment by the formula.
        {PathType::CatmullRom, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, 1.0 / 3, false, {1, 1, 0}},
        {PathType::CatmullRom, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, 0.5, false, {1.5f, 0.5f, 0}},
        {PathType::CatmullRom, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, 1, true, {3, 1, 0}},
        // Cubic Bézier: control, control, end; two points left over make a quadratic segment.
        {PathType::CubicBezier, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 2, 0}, {3, 0, 0}}, 0.25, false, {0.5f, 0.75f, 0}},
        {PathType::CubicBezier, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {2, 2, 0}, {3, 0, 0}}, 0.75, false, {2, 1, 0}},
        {PathType::CubicBezier, {{0, 0, 0}, {5, 5, 5}}, 0.5, true, {2.5f, 2.5f, 2.5f}},
        // One point: nowhere to go.
        {PathType::CatmullRom, {{1, 2, 3}}, 0.5, true, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        TweenPath path;
        path.Build(c.points, c.type, 10, false);
        ExpectNear(path.PointAt(c.fraction, c.constantSpeed), c.expected,
                   "type " + std::to_string(static_cast<int>(c.type)) + " at " + std::to_string(c.fraction));
    }
    // Constant speed: equal times cover equal lengths, within the sampling of the table.
    TweenPath curve;
    curve.Build({{0, 0, 0}, {1, 3, 0}, {4, 3, 0}, {5, 0, 0}}, PathType::CatmullRom, 50, false);
    // Measures the straight chord between two points a tenth of the path apart. A chord on a curve
    // is a little shorter than the arc, so the tolerance of 1% of the length covers that as well
    // as the sampling.
    double step = (curve.PointAt(0.3, true) - curve.PointAt(0.2, true)).magnitude();
    double later = (curve.PointAt(0.9, true) - curve.PointAt(0.8, true)).magnitude();
    EXPECT_NEAR(step, curve.length() / 10, curve.length() * 0.01);
    EXPECT_NEAR(later, curve.length() / 10, curve.length() * 0.01);
}

TEST_F(PathTest, PathTweensStartWhereTheObjectIsAndCallAtWaypoints) {
    auto* go = GameObject::Create("coin");
    go->transform()->SetPosition({1, 0, 0});
    std::vector<int> reached;
    // The three waypoints and the start (1, 0, 0) are the corners of the square. Closing adds the
    // fourth side, so the path is 12 long and each frame covers one side of 3.
    auto t = TweenShortcuts::DOPath(go->transform(), {{4, 0, 0}, {4, 3, 0}, {1, 3, 0}}, 1, PathType::Linear);
    t->SetPathClosed().OnWaypointChange([&](int w) { reached.push_back(w); });
    t->SetEase(Ease::Linear);
    Frames(1);  // a quarter of the closed square of side 3
    ExpectNear(go->transform()->position(), {4, 0, 0}, "first corner");
    // Two corners are passed here, and each still gets its own waypoint call.
    Frames(2);
    ExpectNear(go->transform()->position(), {1, 3, 0}, "third corner");
    Frames(1);
    ExpectNear(go->transform()->position(), {1, 0, 0}, "back at the start");
    // The start is not reported, and arriving back at it counts as waypoint 4.
    EXPECT_EQ(reached, (std::vector<int>{1, 2, 3, 4}));

    // In local space, relative to the start.
    auto* parent = GameObject::Create("row");
    parent->transform()->SetPosition({10, 10, 0});
    auto* child = GameObject::Create("ball", parent->transform());
    child->transform()->SetLocalPosition({1, 1, 0});
    // Relative waypoints are added to the local start: (1, 1, 0) + (0, 2, 0) is (1, 3, 0), and the
    // parent at (10, 10, 0) makes that (11, 13, 0) in the world. Only the end is checked, so the
    // default ease does not matter.
    TweenShortcuts::DOLocalPath(child->transform(), {{0, 2, 0}}, 0.5f)->SetRelative();
    Frames(2);
    ExpectNear(child->transform()->localPosition(), {1, 3, 0}, "local end");
    ExpectNear(child->transform()->position(), {11, 13, 0}, "world end");
}

TEST_F(PathTest, LookingAheadTurnsTheObjectByThePathMode) {
    auto* flat = GameObject::Create("flat");
    auto side = TweenShortcuts::DOPath(flat->transform(), {{0, 5, 0}}, 1, PathType::Linear, PathMode::Sidescroller2D);
    // The object faces a point a little further along the path, here 0.05 of it.
    side->SetLookAt(0.05f);
    auto* plane = GameObject::Create("plane");
    auto full = TweenShortcuts::DOPath(plane->transform(), {{5, 0, 0}}, 1, PathType::Linear, PathMode::Full3D);
    full->SetLookAt(0.05f);
    auto* top = GameObject::Create("top");
    // The path also climbs by 3, but top-down turning drops the vertical part, which leaves the
    // direction (0, 0, -1).
    auto topDown = TweenShortcuts::DOPath(top->transform(), {{0, 3, -5}}, 1, PathType::Linear, PathMode::TopDown2D);
    topDown->SetLookAt(0.05f);
    Frames(1);
    EXPECT_NEAR(flat->transform()->eulerAngles().z, 90, 1e-3f);  // the right axis points up the path
    ExpectNear(plane->transform()->rotation() * Vector3::forward(), {1, 0, 0}, "forward along +x");
    ExpectNear(plane->transform()->rotation() * Vector3::up(), {0, 1, 0}, "up stays up");
    ExpectNear(top->transform()->rotation() * Vector3::forward(), {0, 0, -1}, "turned about the vertical only");
    // The tween ends after three of these frames. There is no point ahead of the end, so without
    // the arriving direction the turn would be lost.
    Frames(4);  // at the end the look-ahead uses the arriving direction
    EXPECT_NEAR(flat->transform()->eulerAngles().z, 90, 1e-3f);
}
