#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"

using namespace Engine;

namespace {

// The ripple's wave profile: a damped oscillation about 0.5, every key flat.
AnimationCurve Waveform() {
    return AnimationCurve{{0, 0.5f},    {0.05f, 1},   {0.15f, 0.1f}, {0.25f, 0.8f},  {0.35f, 0.3f}, {0.45f, 0.6f},
                          {0.55f, 0.4f}, {0.65f, 0.55f}, {0.75f, 0.46f}, {0.85f, 0.52f}, {0.99f, 0.5f}};
}

}  // namespace

TEST(AnimationCurve, HermiteSegmentsMatchHandComputedValues) {
    // (0, 0) leaving with slope 2, (2, 1) arriving with slope 1: with s = (t - 0) / 2,
    // h = (s³ - 2s² + s)·4 + (-2s³ + 3s²)·1 + (s³ - s²)·2.
    AnimationCurve c{Keyframe(0, 0, 0, 2), Keyframe(2, 1, 1, 0), Keyframe(3, -1, 0, 0)};
    struct Case {
        float t, expected;
    } cases[] = {
        {0, 0},
        {0.5f, 0.625f},  // s = 0.25: 0.140625·4 + 0.15625 - 0.046875·2
        {1, 0.75f},      // s = 0.5: 0.125·4 + 0.5 - 0.125·2
        {2, 1},
        {2.5f, 0},       // flat keys: the midpoint of 1 and -1
        {3, -1},
    };
    for (auto& k : cases) EXPECT_NEAR(c.Evaluate(k.t), k.expected, 1e-6f) << "t = " << k.t;
}

TEST(AnimationCurve, WrapModesOutsideTheKeys) {
    AnimationCurve c = AnimationCurve::Linear(1, 10, 3, 30);
    struct Case {
        WrapMode mode;
        float t, expected;
    } cases[] = {
        {WrapMode::Clamp, -5, 10},    {WrapMode::Clamp, 9, 30},     {WrapMode::Loop, 3.5f, 15},
        {WrapMode::Loop, 0.5f, 25},   {WrapMode::Loop, 7, 10},      {WrapMode::PingPong, 3.5f, 25},
        {WrapMode::PingPong, 5.5f, 15}, {WrapMode::PingPong, 0.5f, 15}, {WrapMode::PingPong, -2, 20},
    };
    for (auto& k : cases) {
        c.preWrapMode = c.postWrapMode = k.mode;
        EXPECT_NEAR(c.Evaluate(k.t), k.expected, 1e-4f) << static_cast<int>(k.mode) << " at " << k.t;
    }
    // Times that are no numbers or have no place in a repeat fall back to the ends.
    c.preWrapMode = c.postWrapMode = WrapMode::Loop;
    EXPECT_EQ(c.Evaluate(NAN), 10);
    EXPECT_EQ(c.Evaluate(INFINITY), 30);
    EXPECT_EQ(c.Evaluate(-INFINITY), 10);
    EXPECT_EQ(AnimationCurve().Evaluate(1), 0);
    EXPECT_EQ(AnimationCurve({Keyframe(4, 7)}).Evaluate(-100), 7);
}

TEST(AnimationCurve, WeightsAndSteps) {
    // Weights of 1/3 on both sides are the plain Hermite segment.
    AnimationCurve plain{Keyframe(0, 0, 0, 2), Keyframe(1, 1, 0, 0)};
    AnimationCurve third{Keyframe(0, 0, 0, 2, 1.f / 3, 1.f / 3), Keyframe(1, 1, 0, 0, 1.f / 3, 1.f / 3)};
    for (float t : {0.1f, 0.3f, 0.5f, 0.8f}) EXPECT_NEAR(third.Evaluate(t), plain.Evaluate(t), 1e-5f) << t;
    // Weights of 1/2: control points (0.5, 1) and (0.5, 1), so at the middle the Bézier
    // gives 3/8 + 3/8 + 1/8 against Hermite's 0.75.
    AnimationCurve heavy{Keyframe(0, 0, 0, 2, 0.5f, 0.5f), Keyframe(1, 1, 0, 0, 0.5f, 0.5f)};
    EXPECT_NEAR(heavy.Evaluate(0.5f), 0.875f, 1e-5f);
    EXPECT_NEAR(plain.Evaluate(0.5f), 0.75f, 1e-6f);
    // An infinite slope holds the value until the next key.
    AnimationCurve step{Keyframe(0, 3, 0, INFINITY), Keyframe(1, 5, 0, 0)};
    EXPECT_EQ(step.Evaluate(0.99f), 3);
    EXPECT_EQ(step.Evaluate(1), 5);
}

TEST(AnimationCurve, KeysStayInTimeOrderAndTimesStayUnique) {
    AnimationCurve c;
    EXPECT_EQ(c.AddKey(1, 10), 0);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(2, 20), 2);
    EXPECT_EQ(c.AddKey(1, 99), -1);  // the time is taken
    EXPECT_EQ(c.AddKey(NAN, 1), -1);
    EXPECT_EQ(c[1].value, 10);
    // Moving key 0 past the others re-sorts it; onto a taken time it keeps its own time.
    EXPECT_EQ(c.MoveKey(0, Keyframe(5, 50)), 2);
    EXPECT_EQ(c[2].time, 5);
    EXPECT_EQ(c.MoveKey(2, Keyframe(1, 77)), 2);
    EXPECT_EQ(c[2].time, 5);
    EXPECT_EQ(c[2].value, 77);
    EXPECT_EQ(c.MoveKey(3, Keyframe(0, 0)), -1);
    EXPECT_TRUE(c.RemoveKey(0));
    EXPECT_FALSE(c.RemoveKey(-1));
    EXPECT_FALSE(c.RemoveKey(2));
    ASSERT_EQ(c.length(), 2);
    EXPECT_EQ(c[0].time, 2);
    // Keys given out of order are sorted; the first key at a time wins.
    AnimationCurve given{Keyframe(2, 2), Keyframe(0, 0), Keyframe(2, 9), Keyframe(INFINITY, 1)};
    ASSERT_EQ(given.length(), 2);
    EXPECT_EQ(given[1].value, 2);
}

TEST(AnimationCurve, RippleWaveformSampledIntoAnEightBitTexture) {
    AnimationCurve wave = Waveform();
    auto pixel = [&](int i) { return static_cast<int>(std::lround(std::clamp(wave.Evaluate(i / 2048.f), 0.f, 1.f) * 255)); };
    EXPECT_EQ(pixel(0), 128);   // 0.5
    EXPECT_EQ(pixel(102), 255);  // t ≈ 0.0498, just before the crest at 0.05
    EXPECT_NEAR(pixel(307), 26, 1);  // t ≈ 0.15, the trough of 0.1
    EXPECT_EQ(pixel(2047), 128);  // past the last key at 0.99: held at 0.5
    // Flat keys never overshoot: every sample stays inside the keys' range.
    for (int i = 0; i < 2048; ++i) {
        float v = wave.Evaluate(i / 2048.f);
        ASSERT_GE(v, 0.1f - 1e-6f) << i;
        ASSERT_LE(v, 1.f + 1e-6f) << i;
    }
}

TEST(AnimationCurve, ComponentCurveIsCopiedWithItsObject) {
    struct Reel : Behaviour {
        AnimationCurve spin;
        static void Reflect(TypeBuilder<Reel>& b) { b.Field("spin", &Reel::spin); }
    };
    Runtime::Get().Reset();
    auto* original = GameObject::Create("Reel");
    auto* reel = original->AddComponent<Reel>();
    reel->spin = AnimationCurve::EaseInOut(0, 0, 1, 100);
    reel->spin.postWrapMode = WrapMode::Loop;
    auto* copy = Object::Instantiate(original)->GetComponent<Reel>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->spin, reel->spin);
    copy->spin.AddKey(0.5f, 0);
    EXPECT_EQ(reel->spin.length(), 2);
    Runtime::Get().Reset();
}
