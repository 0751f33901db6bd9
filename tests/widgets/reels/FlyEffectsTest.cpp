// The fly effects on the stepped clock: where each flight starts and ends, its snap and its
// callback, the stops, superseded and destroyed objects and targets, curve eases, the Bézier
// path and formulas.
#include <functional>
#include <memory>
#include <vector>

#include "WidgetsFixture.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/Tweens.h"
#include "widgets/BezierFly.h"
#include "widgets/BezierMath.h"
#include "widgets/DoFly.h"
#include "widgets/DoTest.h"
#include "widgets/FlyCurveTool.h"
#include "widgets/FlyTool.h"
#include "widgets/FlyToolAnimationCurve.h"
#include "widgets/FlyToolStatic.h"

using namespace Engine;
using Tovela::Test::Near;

namespace Tovela {
namespace {

// Fixture for the flight tests: a coin under a displaced board, two parentless markers and a call
// counter. The helper and the fields are public because the launch lambdas in Flights() are not
// members and reach them through a FlyTest reference.
class FlyTest : public Test::WidgetsTest {
protected:
    void SetUp() override {
        WidgetsTest::SetUp();
        // A parent away from the origin, so that local and world flights differ.
        board = GameObject::Create("Board");
        // With the board at x = 10, a coin at local (1, 1, 0) stands at world (11, 1, 0), so a
        // flight run in the wrong space misses its checks by 10.
        board->transform()->SetPosition({10, 0, 0});
        item = GameObject::Create("Coin", board->transform());
        from = GameObject::Create("From")->transform();
        from->SetPosition({0, 2, 0});
        to = GameObject::Create("To")->transform();
        // The two markers differ on x, y and z, so a flight that leaves out an axis cannot end on
        // the target.
        to->SetPosition({4, 6, 1});
    }

public:
    // Makes a completion callback that adds one to calls. It holds a pointer to the fixture, so it
    // must not outlive the running test.
    std::function<void()> Count() {
        return [this] { ++calls; };
    }
    GameObject* board = nullptr;
    GameObject* item = nullptr;
    Transform* from = nullptr;
    Transform* to = nullptr;
    // The fixture lives for a whole test, so the table-driven tests set this back to 0 for each
    // row.
    int calls = 0;
};

// One way of launching a flight, with the space and the two end points the shared tests check it
// against.
struct Flight {
    const char* name;
    // Starts a linear flight of `time` seconds on the coin.
    std::function<void(FlyTest&, GameObject& coin, float time)> launch;
    bool local;  // the flight's positions are local ones
    Vector3 start, end;
};

const std::vector<Flight>& Flights() {
    // Built once and shared by the tests that loop over it. The lambdas capture nothing and take
    // the fixture as an argument, because googletest makes a new fixture for each test and a
    // stored pointer would go stale.
    static const std::vector<Flight> flights = {
        {"FlyPos", [](FlyTest& t, GameObject& coin, float time) {
             auto* f = coin.AddComponent<FlyTool>();
             // Linear ease makes half the time half the way: from (1, 1, 0) to (3, 5, 0) the
             // midpoint check expects (2, 3, 0).
             f->ease = Ease::Linear;
             f->FlyPos({1, 1, 0}, {3, 5, 0}, time, t.Count());
         }, false, {1, 1, 0}, {3, 5, 0}},
        {"FlyLocalPos", [](FlyTest& t, GameObject& coin, float time) {
             auto* f = coin.AddComponent<FlyTool>();
             f->ease = Ease::Linear;
             f->FlyLocalPos({1, 1, 0}, {3, 5, 0}, time, t.Count());
         }, true, {1, 1, 0}, {3, 5, 0}},
        {"FlyTF", [](FlyTest& t, GameObject& coin, float time) {
             auto* f = coin.AddComponent<FlyTool>();
             f->ease = Ease::Linear;
             // The end points come from the markers, so the start and end of this row repeat the
             // positions given in SetUp and must change with them.
             f->FlyTF(t.from, t.to, time, t.Count());
         }, false, {0, 2, 0}, {4, 6, 1}},
        {"FlyToolStatic.FlyPos", [](FlyTest& t, GameObject& coin, float time) {
             auto tween = FlyToolStatic::FlyPos(coin.transform(), {1, 1, 0}, {3, 5, 0}, time, Ease::Linear, t.Count());
             // A fatal assertion leaves only this lambda; the calling test goes on to its position
             // checks.
             ASSERT_TRUE(tween);
         }, false, {1, 1, 0}, {3, 5, 0}},
        {"FlyToolStatic.FlyLocalPos", [](FlyTest& t, GameObject& coin, float time) {
             FlyToolStatic::FlyLocalPos(coin.transform(), {1, 1, 0}, {3, 5, 0}, time, Ease::Linear, t.Count());
         }, true, {1, 1, 0}, {3, 5, 0}},
        {"FlyToolStatic.FlyTF", [](FlyTest& t, GameObject& coin, float time) {
             FlyToolStatic::FlyTF(coin.transform(), t.from, t.to, time, Ease::Linear, t.Count());
         }, false, {0, 2, 0}, {4, 6, 1}},
    };
    return flights;
}

// Reads the coin in the space the row's end points are written in.
Vector3 Where(GameObject& coin, bool local) {
    return local ? coin.transform()->localPosition() : coin.transform()->position();
}

// The clock runs 60 frames a second, so 0.5 s is 30 frames. The checks fall at frame 0, at 15
// (halfway), at 35 (past the end) and at 40, where a repeated callback would show.
TEST_F(FlyTest, StraightFlightsStartWhereToldMoveOnTheSegmentAndEndExactlyOnTheTargetOnce) {
    for (const auto& f : Flights()) {
        SCOPED_TRACE(f.name);
        calls = 0;
        // A new coin for each row, so no component or tween of an earlier row moves the one being
        // measured.
        auto* coin = GameObject::Create("Coin", board->transform());
        f.launch(*this, *coin, 0.5f);
        // No frame has run yet: the launch itself has to put the coin on the start.
        EXPECT_TRUE(Near(Where(*coin, f.local), f.start));
        Frames(15);  // half of the flight, linear
        EXPECT_TRUE(Near(Where(*coin, f.local), Vector3::LerpUnclamped(f.start, f.end, 0.5f)));
        EXPECT_EQ(calls, 0);
        Frames(20);
        // Compared with == where the midpoint uses Near: the flight must finish on the target
        // itself, not on a rounded interpolation of it.
        EXPECT_EQ(Where(*coin, f.local), f.end);
        EXPECT_EQ(calls, 1);
        Frames(5);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(FlyTest, AFlightOfNoTimeEndsOnTheTargetAndCallsBackOnceInTheNextTweenPhase) {
    for (const auto& f : Flights()) {
        SCOPED_TRACE(f.name);
        calls = 0;
        auto* coin = GameObject::Create("Coin", board->transform());
        // Nothing is checked between this launch and the first frame, so the test leaves open
        // whether the coin moves at once; it fixes only the state after one frame.
        f.launch(*this, *coin, 0);
        Frames(1);
        EXPECT_EQ(Where(*coin, f.local), f.end);
        EXPECT_EQ(calls, 1);
        Frames(3);
        EXPECT_EQ(calls, 1);
    }
}

// The flight is completed at frame 10 of 60. The 70 frames after that run past its natural end, so
// a tween left alive would raise calls to 2.
TEST_F(FlyTest, CompleteFlySnapsAndCallsBackAtOnceAndNeverAgain) {
    auto* f = item->AddComponent<FlyTool>();
    f->FlyPos({0, 0, 0}, {8, 0, 0}, 1, Count());
    Frames(10);
    f->CompleteFly();
    EXPECT_EQ(item->transform()->position(), Vector3(8, 0, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f->tween, nullptr);
    Frames(70);
    EXPECT_EQ(calls, 1);

    // A flight that already completed is not completed (and called back) a second time.
    f->FlyPos({0, 0, 0}, {2, 0, 0}, 0.1f, Count());
    // 0.1 s is 6 frames, so this flight has ended by itself and made the second call before
    // CompleteFly is tried on it.
    Frames(10);
    EXPECT_EQ(calls, 2);
    f->CompleteFly();
    EXPECT_EQ(calls, 2);
}

// The callback runs inside CompleteFly and stores a new tween in the same tool. CompleteFly must
// therefore let go of the old tween without touching the one that the callback has just put in its
// place.
TEST_F(FlyTest, ACallbackOfCompleteFlyMayStartTheNextFlight) {
    auto* f = item->AddComponent<FlyTool>();
    f->ease = Ease::Linear;
    f->FlyPos({0, 0, 0}, {8, 0, 0}, 1, [&] { f->FlyPos({8, 0, 0}, {8, 4, 0}, 0.5f, Count()); });
    Frames(5);
    f->CompleteFly();
    ASSERT_TRUE(f->tween && f->tween->IsActive()) << "the flight the callback started was killed with the old one";
    // The follow-up flight lasts 30 frames; its own callback is the only one that counts.
    Frames(35);
    EXPECT_EQ(item->transform()->position(), Vector3(8, 4, 0));
    EXPECT_EQ(calls, 1);
}

// Every way of stopping a remembered flight early leaves the object where it is and never calls back.
TEST_F(FlyTest, StoppingAFlightLeavesTheObjectWhereItIsWithoutCallback) {
    // A launch and its matching stop. The callback is passed in, so a row can adapt it to the
    // signature its tool expects.
    struct Stop {
        const char* name;
        std::function<void(GameObject&, std::function<void()>)> launch;
        std::function<void(GameObject&)> stop;
    };
    // The rows share one shape: a flight of one second to (8, 0, 0), stopped after 20 of its 60
    // frames.
    const std::vector<Stop> stops = {
        {"FlyTool.CancelFly", [](GameObject& g, auto cb) { g.AddComponent<FlyTool>()->FlyPos({}, {8, 0, 0}, 1, cb); },
         [](GameObject& g) { g.GetComponent<FlyTool>()->CancelFly(); }},
        {"FlyTool disabled", [](GameObject& g, auto cb) { g.AddComponent<FlyTool>()->FlyPos({}, {8, 0, 0}, 1, cb); },
         [](GameObject& g) { g.GetComponent<FlyTool>()->SetEnabled(false); }},
        {"FlyToolAnimationCurve disabled",
         [](GameObject& g, auto cb) {
             // FlyTF takes transforms, so this row needs a marker at the common destination; the
             // coin's own transform serves as the start.
             auto* target = GameObject::Create("Target")->transform();
             target->SetPosition({8, 0, 0});
             g.AddComponent<FlyToolAnimationCurve>()->FlyTF(g.transform(), target, 1, cb);
         },
         [](GameObject& g) { g.GetComponent<FlyToolAnimationCurve>()->SetEnabled(false); }},
        {"FlyCurveTool.Dispose", [](GameObject& g, auto cb) { g.AddComponent<FlyCurveTool>()->FlyPos({}, {8, 0, 0}, 1, cb); },
         [](GameObject& g) { g.GetComponent<FlyCurveTool>()->Dispose(); }},
        {"BezierFly disabled",
         [](GameObject& g, auto cb) {
             // BezierFly hands its callback the transform that flew; the wrapper drops it so the
             // shared counter fits.
             g.AddComponent<BezierFly>()->Fly({}, {4, 4, 0}, {8, 0, 0}, 4, 1, 0, [cb](Transform*) { cb(); });
         },
         [](GameObject& g) { g.GetComponent<BezierFly>()->SetEnabled(false); }},
    };
    for (const auto& s : stops) {
        SCOPED_TRACE(s.name);
        calls = 0;
        auto* coin = GameObject::Create("Coin");
        s.launch(*coin, Count());
        Frames(20);
        const Vector3 at = coin->transform()->position();
        // Guards the check below: a coin that had already arrived would also stay put after the
        // stop.
        EXPECT_NE(at, Vector3(8, 0, 0));
        s.stop(*coin);
        // 20 + 70 frames go well past the 60 of the flight, so a tween that was only delayed would
        // still move the coin or call back.
        Frames(70);
        EXPECT_EQ(coin->transform()->position(), at);
        EXPECT_EQ(calls, 0);
    }
}

// The first flight ends at frame 30 and the second at 60. At frame 40 the first has called back
// and the second still runs, so CancelFly can reach only the second. The position is not checked,
// since both flights write it.
TEST_F(FlyTest, ANewFlightLeavesTheRunningOneGoingAndOnlyTheNewestIsRemembered) {
    auto* f = item->AddComponent<FlyTool>();
    int first = 0;
    f->FlyLocalPos({0, 0, 0}, {0, 9, 0}, 0.5f, [&] { ++first; });
    auto older = f->tween;
    f->FlyLocalPos({0, 0, 0}, {9, 0, 0}, 1.0f, Count());
    EXPECT_NE(f->tween, older);
    Frames(40);
    EXPECT_EQ(first, 1);
    f->CancelFly();
    Frames(40);
    EXPECT_EQ(calls, 0) << "the newest flight was the one cancelled";
}

// The target moves at frame 10 of 30, so the end has to be read from the marker during the flight,
// not stored at launch.
TEST_F(FlyTest, FlyTFEndsOnWhereTheTargetIsAtTheEnd) {
    auto* f = item->AddComponent<FlyTool>();
    f->FlyTF(from, to, 0.5f, Count());
    Frames(10);
    to->SetPosition({-3, 1, 2});
    Frames(30);
    EXPECT_EQ(item->transform()->position(), Vector3(-3, 1, 2));
    EXPECT_EQ(calls, 1);
}

TEST_F(FlyTest, FlyTFWhoseTargetIsDestroyedSnapsToWhereTheTargetWasLastSeenAndCallsBack) {
    auto* f = item->AddComponent<FlyTool>();
    f->ease = Ease::Linear;
    f->FlyTF(from, to, 0.5f, Count());
    Frames(10);
    to->SetPosition({5, 5, 5});
    // This frame lets the flight see the marker at (5, 5, 5). Destroying it straight after the
    // move would leave (4, 6, 1) as the last position seen.
    Frames(1);
    Object::Destroy(to->gameObject());
    Frames(30);
    EXPECT_EQ(item->transform()->position(), Vector3(5, 5, 5));
    EXPECT_EQ(calls, 1);
}

// A flight of no time lands within one frame, so 40 landings can be sampled quickly from one tool.
TEST_F(FlyTest, FlyTFRandomLandsInTheBoxAboveAndRightOfTheTarget) {
    auto* f = item->AddComponent<FlyTool>();
    // The extremes start outside the box, so the first landing replaces all four.
    float minX = 99, maxX = -99, minY = 99, maxY = -99;
    for (int i = 0; i < 40; ++i) {
        f->FlyTFRandom(from, to, 0, Count());
        Frames(1);
        const Vector3 p = item->transform()->position();
        // The random offset is on x and y only; z stays that of the target.
        EXPECT_EQ(p.z, 1);
        // The target stands at (4, 6, 1), so subtracting 4 and 6 turns a landing into an offset
        // within the box of 3.7 by 4.8.
        minX = std::min(minX, p.x - 4), maxX = std::max(maxX, p.x - 4);
        minY = std::min(minY, p.y - 6), maxY = std::max(maxY, p.y - 6);
    }
    EXPECT_EQ(calls, 40);
    EXPECT_GE(minX, 0);
    EXPECT_LE(maxX, 3.7f);
    EXPECT_GE(minY, 0);
    EXPECT_LE(maxY, 4.8f);
    // The landings are random, so the required spread is set well below the sides of the box.
    EXPECT_GT(maxX - minX, 1.5f) << "the landings spread over the box";
    EXPECT_GT(maxY - minY, 2.0f);
}

TEST_F(FlyTest, AFlightWhoseObjectIsDestroyedStopsQuietly) {
    auto* coin = GameObject::Create("Coin");
    FlyToolStatic::FlyPos(coin->transform(), {}, {8, 0, 0}, 0.5f, Ease::Linear, Count());
    Frames(5);
    Object::Destroy(coin);
    Frames(40);
    EXPECT_EQ(calls, 0);
    // Counts running tweens overall: the flight must be gone from the tweener, not just silent.
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

TEST_F(FlyTest, MissingTransformsFlyNothingAndSayWhichIsMissing) {
    // The capture has to exist before the calls whose lines it collects.
    Log::Capture log;
    EXPECT_EQ(FlyToolStatic::FlyPos(nullptr, {}, {1, 0, 0}, 1, Ease::Linear, Count()), nullptr);
    auto* f = item->AddComponent<FlyTool>();
    f->FlyTF(from, nullptr, 1, Count());
    // A refused flight leaves the tool with nothing to cancel or complete.
    EXPECT_EQ(f->tween, nullptr);
    Frames(5);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(log->Contains("FlyToolStatic.FlyPos: the transform to move is none; nothing flies"));
    EXPECT_TRUE(log->Contains("FlyToolStatic.FlyTF: tar is none; nothing flies"));
}

// The curve variants ease by their curve: progress 0.25 lands where the curve says; a curve
// without keys leaves the library's default ease (OutQuad: 1 - 0.75² = 0.4375 at 0.25).
TEST_F(FlyTest, CurveToolsEaseByTheirCurveAndWithoutOneByTheDefaultEase) {
    // Progress 0.25 has to be stretched over the span of 2 and read the curve at time 0.5; reading
    // it at 0.25 would give another value.
    const AnimationCurve curve = AnimationCurve::EaseInOut(0, 0, 2, 1);  // keyed over 0 … 2: the span is what counts
    struct Row {
        const char* name;
        bool withCurve;
        std::function<void(GameObject&, const AnimationCurve&)> launch;
    };
    const std::vector<Row> rows = {
        {"FlyToolAnimationCurve", true, [](GameObject& g, const AnimationCurve& c) {
             auto* f = g.AddComponent<FlyToolAnimationCurve>();
             f->curve = c;
             f->FlyPos({}, {8, 0, 0}, 1);
         }},
        {"FlyCurveTool", true, [](GameObject& g, const AnimationCurve& c) {
             auto* f = g.AddComponent<FlyCurveTool>();
             f->Curve = c;
             f->FlyPos({}, {8, 0, 0}, 1);
         }},
        {"FlyToolAnimationCurve without keys", false, [](GameObject& g, const AnimationCurve&) {
             g.AddComponent<FlyToolAnimationCurve>()->FlyPos({}, {8, 0, 0}, 1);
         }},
        {"FlyCurveTool without keys", false, [](GameObject& g, const AnimationCurve&) {
             g.AddComponent<FlyCurveTool>()->FlyPos({}, {8, 0, 0}, 1);
         }},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto* coin = GameObject::Create("Coin");
        r.launch(*coin, curve);
        // 15 of 60 frames, progress 0.25.
        Frames(15);
        // Without keys the expected x is 8 * 0.4375 = 3.5.
        const float eased = r.withCurve ? curve.Evaluate(0.5f) : 0.4375f;
        EXPECT_NEAR(coin->transform()->position().x, 8 * eased, 1e-3f);
    }
}

TEST(BezierMath, PointsOfTheQuadraticAndCubicCurves) {
    const Vector3 p0{0, 0, 0}, p1{2, 4, 0}, p2{4, 0, 2}, p3{8, 8, 8};
    struct Row {
        float t;
        Vector3 quadratic, cubic;
    };
    // At t = 0.5 the weights are 1, 2, 1 over 4 and 1, 3, 3, 1 over 8, giving (2, 2, 0.5) and
    // (3.25, 2.5, 1.75). At t = 2 the quadratic gives (8, -16, 8).
    const std::vector<Row> rows = {
        {0, p0, p0},
        {0.5f, (p0 + p1 * 2 + p2) * 0.25f, (p0 + p1 * 3 + p2 * 3 + p3) * 0.125f},
        {1, p2, p3},
        // Not clamped: t = 2 extrapolates the polynomial, (1-t)² p0 + 2(1-t)t p1 + t² p2.
        {2, p0 * 1 + p1 * -4 + p2 * 4, p0 * -1 + p1 * 6 + p2 * -12 + p3 * 8},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE("t = " + std::to_string(r.t));
        EXPECT_TRUE(Near(BezierMath::Bezier_2(p0, p1, p2, r.t), r.quadratic));
        EXPECT_TRUE(Near(BezierMath::Bezier_3(p0, p1, p2, p3, r.t), r.cubic));
        Vector3 out2, out3;
        BezierMath::Bezier_2ref(out2, p0, p1, p2, r.t);
        BezierMath::Bezier_3ref(out3, p0, p1, p2, p3, r.t);
        // The variants that write to an output argument must agree with the returning ones by ==,
        // not merely come near them.
        EXPECT_EQ(out2, BezierMath::Bezier_2(p0, p1, p2, r.t));
        EXPECT_EQ(out3, BezierMath::Bezier_3(p0, p1, p2, p3, r.t));
    }
    // The ends come out exactly, whatever the rounding of the points between.
    const Vector3 a{0.1f, 0.7f, 0.3f}, b{1.3f, -2.9f, 0.7f}, c{0.3f, 0.11f, -5.3f};
    // The coordinates have no exact binary form, so an end computed with rounding could differ
    // from the given point.
    EXPECT_EQ(BezierMath::Bezier_2(a, b, c, 1), c);
    EXPECT_EQ(BezierMath::Bezier_2(a, b, c, 0), a);
}

TEST_F(FlyTest, BezierFlySamplesTheCurveThenFliesItsPathToTheEnd) {
    const Vector3 start{0, 0, 0}, mid{4, 8, 0}, end{8, 0, 0};
    auto points = BezierFly::Points(start, mid, end, 4);
    // Four steps give five points: (0, 0, 0), (2, 3, 0), (4, 4, 0), (6, 3, 0) and the end.
    ASSERT_EQ(points.size(), 5u);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(points[i], BezierMath::Bezier_2(start, mid, end, i / 4.f)));
    EXPECT_EQ(points[4], end);
    // A count of zero or less leaves the end as the only point, and no division by the count may
    // spoil it.
    EXPECT_EQ(BezierFly::Points(start, mid, end, 0), std::vector<Vector3>{end});
    EXPECT_EQ(BezierFly::Points(start, mid, end, -3), std::vector<Vector3>{end});

    for (int pathType : {0, 1, 2}) {
        SCOPED_TRACE("path type " + std::to_string(pathType));
        auto* coin = GameObject::Create("Coin");
        auto* fly = coin->AddComponent<BezierFly>();
        Transform* landed = nullptr;
        // The callback writes to a local of this loop turn. The flight lasts 30 frames and the
        // turn runs 35, so the call comes while the local still exists.
        fly->Fly(start, mid, end, 4, 0.5f, pathType, [&](Transform* t) { landed = t; });
        Frames(15);
        // Start and end both have y = 0, so height can only come from the curve, which peaks at 4.
        EXPECT_GT(coin->transform()->position().y, 1.f) << "it follows the curve, not the straight line";
        Frames(20);
        EXPECT_TRUE(Near(coin->transform()->position(), end));
        EXPECT_EQ(landed, coin->transform());
    }
}

TEST_F(FlyTest, ANewBezierFlightKillsThePreviousOneAndFewerThanOnePointFliesStraight) {
    auto* fly = item->AddComponent<BezierFly>();
    fly->ease = Ease::Linear;
    int first = 0;
    fly->Fly({}, {4, 8, 0}, {8, 0, 0}, 4, 1, 1, [&](Transform*) { ++first; });
    Frames(5);
    // With a count of 0 the path is the end point alone, so the coin is put back at the origin to
    // make the flight run from 0 to 6.
    item->transform()->SetPosition({0, 0, 0});
    fly->Fly({}, {0, 0, 0}, {6, 0, 0}, 0, 0.5f, 0, [&](Transform*) { ++calls; });
    Frames(15);
    // 15 of 30 frames at linear ease is x = 3.
    EXPECT_TRUE(Near(item->transform()->position(), {3, 0, 0}));
    Frames(20);
    EXPECT_EQ(item->transform()->position(), Vector3(6, 0, 0));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(calls, 1);
}

TEST_F(FlyTest, DoFlyRunsEachDemonstrationFlightFromItsStartToItsTarget) {
    auto* runner = GameObject::Create("Demo")->AddComponent<DoFly>();
    std::vector<FlyToolAnimationCurve*> items;
    for (int i = 0; i < 2; ++i) {
        auto* test = GameObject::Create("Test")->AddComponent<DoTest>();
        test->flyItem = GameObject::Create("Item")->AddComponent<FlyToolAnimationCurve>();
        test->start = GameObject::Create("S")->transform();
        // The two items fly in separate lanes, x = 0 and x = 1, so a mixed-up start or target
        // shows.
        test->start->SetPosition({static_cast<float>(i), 0, 0});
        test->target = GameObject::Create("T")->transform();
        test->target->SetPosition({static_cast<float>(i), 5, 0});
        test->time = 0.25f;
        items.push_back(test->flyItem.Get());
        runner->dotest.emplace_back(test);
    }
    // An empty entry in the list must be passed over without stopping the others.
    runner->dotest.emplace_back(nullptr);
    runner->DoFlyTest();
    // Checked on the second item, because the first one starts at the origin, where a new object
    // stands anyway.
    EXPECT_EQ(items[1]->transform()->position(), Vector3(1, 0, 0));
    // 0.25 s is 15 frames, so both flights are over.
    Frames(20);
    EXPECT_EQ(items[0]->transform()->position(), Vector3(0, 5, 0));
    EXPECT_EQ(items[1]->transform()->position(), Vector3(1, 5, 0));
}

}  // namespace
}  // namespace Tovela
