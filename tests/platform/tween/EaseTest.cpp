/*
 * Checks the easing equations first as plain functions of time and duration, then as tweens use
 * them. The table pins each ease number to known values, so a renumbered or altered equation shows
 * up as a named row. The fixture tests then run tweens from 0 to 1 over one second, where one
 * frame of a quarter second makes the tweened value equal to the eased fraction at 0.25. Stepped
 * easing and the direct value helper are checked last, without any frames.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/AnimationCurve.h"
#include "platform/tween/EaseFactory.h"
#include "platform/tween/EaseManager.h"
#include "platform/tween/TweenVirtual.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/TweenFixture.h"

using namespace Engine;

namespace {

// Each ease number at 0, 1/4, 1/2, 3/4 and 1 of a one-second duration, with the default
// overshoot (1.70158, which gives the flash eases two swings) and period; worked out from the
// standard equations.
struct EaseRow {
    // Cast straight to Ease, so the rows depend on the numeric order of that enum.
    int number;
    float at[5];
};
// Rows 32 to 35 finish at 0 because two swings climb to 1 at half time and fall back again. Row 36
// is already 1 at time 0. Rows 0 and 6 are alike, as an unset ease behaves as OutQuad.
const EaseRow kEaseTable[] = {
    {0, {0.f, 0.4375f, 0.75f, 0.9375f, 1.f}},
    {1, {0.f, 0.25f, 0.5f, 0.75f, 1.f}},
    {2, {0.f, 0.07612047f, 0.2928932f, 0.6173166f, 1.f}},
    {3, {0.f, 0.3826834f, 0.7071068f, 0.9238795f, 1.f}},
    {4, {0.f, 0.1464466f, 0.5f, 0.8535534f, 1.f}},
    {5, {0.f, 0.0625f, 0.25f, 0.5625f, 1.f}},
    {6, {0.f, 0.4375f, 0.75f, 0.9375f, 1.f}},
    {7, {0.f, 0.125f, 0.5f, 0.875f, 1.f}},
    {8, {0.f, 0.015625f, 0.125f, 0.421875f, 1.f}},
    {9, {0.f, 0.578125f, 0.875f, 0.984375f, 1.f}},
    {10, {0.f, 0.0625f, 0.5f, 0.9375f, 1.f}},
    {11, {0.f, 0.00390625f, 0.0625f, 0.3164062f, 1.f}},
    {12, {0.f, 0.6835938f, 0.9375f, 0.9960938f, 1.f}},
    {13, {0.f, 0.03125f, 0.5f, 0.96875f, 1.f}},
    {14, {0.f, 0.0009765625f, 0.03125f, 0.2373047f, 1.f}},
    {15, {0.f, 0.7626953f, 0.96875f, 0.9990234f, 1.f}},
    {16, {0.f, 0.015625f, 0.5f, 0.984375f, 1.f}},
    {17, {0.f, 0.005524272f, 0.03125f, 0.1767767f, 1.f}},
    {18, {0.f, 0.8232233f, 0.96875f, 0.9944757f, 1.f}},
    {19, {0.f, 0.015625f, 0.5f, 0.984375f, 1.f}},
    {20, {0.f, 0.03175416f, 0.1339746f, 0.3385622f, 1.f}},
    {21, {0.f, 0.6614378f, 0.8660254f, 0.9682458f, 1.f}},
    {22, {0.f, 0.0669873f, 0.5f, 0.9330127f, 1.f}},
    {23, {0.f, -0.005524272f, -0.05288374f, -0.1223789f, 1.f}},
    {24, {0.f, 0.7008444f, 0.9783663f, 1.005524f, 1.f}},
    {25, {0.f, 0.02579667f, 0.5f, 1.001858f, 1.f}},
    {26, {0.f, -0.06413656f, -0.0876975f, 0.1825903f, 1.f}},
    {27, {0.f, 0.8174097f, 1.087697f, 1.064137f, 1.f}},
    {28, {0.f, -0.09968184f, 0.5f, 1.099682f, 1.f}},
    {29, {0.f, 0.02734375f, 0.234375f, 0.5273438f, 1.f}},
    {30, {0.f, 0.4726562f, 0.765625f, 0.9726562f, 1.f}},
    {31, {0.f, 0.1171875f, 0.5f, 0.8828125f, 1.f}},
    {32, {0.f, 0.5f, 1.f, 0.5f, 0.f}},
    {33, {0.f, 0.25f, 1.f, 0.75f, 0.f}},
    {34, {0.f, 0.75f, 1.f, 0.25f, 0.f}},
    {35, {0.f, 0.5f, 1.f, 0.5f, 0.f}},
    {36, {1.f, 1.f, 1.f, 1.f, 1.f}},
};

class EaseTest : public Tovela::Test::TweenTest {};

}  // namespace

TEST(EaseManager, EveryEaseNumberAgainstReferenceValues) {
    for (const auto& row : kEaseTable)
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(EaseManager::Evaluate(static_cast<Ease>(row.number), i * 0.25f, 1), row.at[i], 2e-6f)
                << "ease " << row.number << " at " << i * 0.25f;
    // Times are seconds of the duration: elastic's default period is 0.3 of it.
    EXPECT_NEAR(EaseManager::Evaluate(Ease::OutElastic, 1, 2), EaseManager::Evaluate(Ease::OutElastic, 0.5f, 1), 1e-6f);
    // Three swings end on the end value; no duration is already the end.
    EXPECT_NEAR(EaseManager::Evaluate(Ease::Flash, 1, 1, 3), 1, 1e-6f);
    // Three swings each take a third of the time, so 0.5 is 1.5 swings in: half way down the
    // falling second swing, which is 0.5.
    EXPECT_NEAR(EaseManager::Evaluate(Ease::Flash, 0.5f, 1, 3), 0.5f, 1e-6f);
    // A zero duration must not be divided by; it gives the end fraction 1.
    EXPECT_EQ(EaseManager::Evaluate(Ease::InQuad, 0, 0), 1);
    // A time that is not a number counts as the start, so NaN never reaches the tweened value.
    EXPECT_EQ(EaseManager::Evaluate(Ease::InQuad, NAN, 1), 0);
}

TEST_F(EaseTest, TweensTakeEasesByNumberCurveOrFunction) {
    float a = 0, b = 0, c = 0, d = 0;
    Log::Capture log;
    Tweens::To([&] { return a; }, [&](float v) { a = v; }, 1.f, 1)->SetEase(Ease::Unset);  // the default, OutQuad
    // The curve's own time span is stretched over the tween's duration, while its values are used
    // as they are and may pass 1.
    Tweens::To([&] { return b; }, [&](float v) { b = v; }, 1.f, 1)->SetEase(AnimationCurve::Linear(0, 0, 2, 4));
    // Division and multiplication run left to right, so this is (t / dur) cubed: 0.25 cubed is
    // 1/64.
    Tweens::To([&] { return c; }, [&](float v) { c = v; }, 1.f, 1)->SetEase([](float t, float dur, float, float) {
        return t / dur * t / dur * t / dur;
    });
    // An unknown number must not stop the tween: it logs a line and runs with OutQuad, 1 - 0.75 *
    // 0.75 = 0.4375.
    Tweens::To([&] { return d; }, [&](float v) { d = v; }, 1.f, 1)->SetEase(static_cast<Ease>(99));
    Frames(1);
    EXPECT_FLOAT_EQ(a, 0.4375f);
    EXPECT_FLOAT_EQ(b, 1.f);  // a quarter of the curve's span 0 … 2 is t = 0.5, value 1
    EXPECT_FLOAT_EQ(c, 1.f / 64);
    EXPECT_FLOAT_EQ(d, 0.4375f);
    EXPECT_TRUE(Tovela::Test::Logged(*log, "ease 99 is not an ease number; the default ease is used"));
    // The default ease follows the setting at creation.
    Tweens::defaultEaseType = Ease::Linear;
    float e = 0;
    // No SetEase call here, so the linear 0.25 can only come from the changed default.
    Tweens::To([&] { return e; }, [&](float v) { e = v; }, 1.f, 1);
    Frames(1);
    EXPECT_FLOAT_EQ(e, 0.25f);
}

TEST_F(EaseTest, StopMotionAndEasedValues) {
    // Over one second the time is held at 0, 0.5 and 1: 0.4 still shows the value at 0, and 0.6
    // the value at 0.5.
    auto stepped = EaseFactory::StopMotion(2, Ease::Linear);
    EXPECT_FLOAT_EQ(stepped(0.4f, 1, 0, 0), 0);
    EXPECT_FLOAT_EQ(stepped(0.6f, 1, 0, 0), 0.5f);
    EXPECT_FLOAT_EQ(stepped(1, 1, 0, 0), 1);
    // InQuad turns 0.5 into 0.25, and 10 + 10 * 0.25 is 12.5.
    EXPECT_FLOAT_EQ(TweenVirtual::EasedValue(10, 20, 0.5f, Ease::InQuad), 12.5f);
    // A fraction past 1 is held at the end value instead of running on to 30.
    EXPECT_FLOAT_EQ(TweenVirtual::EasedValue(10, 20, 2, Ease::Linear), 20);
    // The smooth curve is 3t² - 2t³, which at 0.25 is 0.1875 - 0.03125.
    EXPECT_FLOAT_EQ(TweenVirtual::EasedValue(0, 1, 0.25f, AnimationCurve::EaseInOut(0, 0, 1, 1)), 0.15625f);
}
