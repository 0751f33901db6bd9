// The lucky wheel on the engine's fixed step: where each end angle comes to rest, how it slows
// down, and the stops that snap, return to idle or call back at most once.
#include <cmath>

#include "BoardsFixture.h"
#include "platform/engine/Time.h"
#include "widgets/LuckyWheel.h"

using namespace Engine;

namespace Tovela {
namespace {

// The difference of two angles on the circle, 0 … 180.
float Apart(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.f);
    return d > 180 ? 360 - d : d;
}

class LuckyWheelTest : public Test::BoardsTest {
protected:
    void SetUp() override {
        BoardsTest::SetUp();
        auto* go = GameObject::Create("Wheel");
        wheel = go->AddComponent<LuckyWheel>();
        wheel->node = GameObject::Create("Disc", go->transform())->transform();
        // Full speed 720°/s reached in 0.5 s, idle 30°/s, at least 2 s of spinning.
        wheel->Init(720, 30, 0.5f, 2.0f);
        Frames(1);
    }
    float Z() const { return wheel->node->eulerAngles().z; }
    LuckyWheel* wheel = nullptr;
    int finished = 0;
};

TEST_F(LuckyWheelTest, EquivalentEndAnglesRestAtTheSameClockwiseTurnAfterTheMinimumTime) {
    struct Case {
        float endAngle;
        float stored;
        float restZ;  // the rest orientation turned clockwise by |a| mod 360
    };
    const Case cases[] = {{90, -810, 270}, {-90, -810, 270}, {450, -810, 270}, {0, -720, 0}, {359, -1079, 1}, {-725, -725, 355}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endAngle);
        wheel->SwitchNone();
        wheel->node->SetEulerAngles({0, 0, 0});
        finished = 0;
        wheel->SwitchStart(c.endAngle, [this] { ++finished; });
        EXPECT_FLOAT_EQ(wheel->EndAngle(), c.stored);

        // Clockwise travel, summed frame by frame (a frame turns the wheel far less than a turn).
        const float t0 = Time::time();
        float travelled = 0, before = Z(), atFullSpeed = 0, atMinTime = 0, slowedAt = -1, slowFrom = 0;
        for (int frame = 0; frame < 60 * 20 && wheel->_state != LuckyWheel::State::Stop; ++frame) {
            Frames(1);
            travelled += std::fmod(before - Z() + 360.f, 360.f);
            before = Z();
            const float elapsed = Time::time() - t0;
            if (atFullSpeed == 0 && elapsed >= 0.6f) atFullSpeed = travelled;
            if (atMinTime == 0 && elapsed >= 1.9f) atMinTime = travelled;
            if (slowedAt < 0 && wheel->_state == LuckyWheel::State::End) {
                slowedAt = elapsed;
                slowFrom = travelled;
            }
        }
        ASSERT_EQ(wheel->_state, LuckyWheel::State::Stop);
        EXPECT_NEAR((atMinTime - atFullSpeed) / 1.3f, 720, 15) << "full speed after the ramp";
        EXPECT_GT(slowedAt, 2.0f);
        EXPECT_LT(slowedAt, 2.05f);
        EXPECT_GT(travelled - slowFrom, 360) << "more than one turn while slowing down";
        EXPECT_LT(travelled - slowFrom, 1080) << "less than three";
        EXPECT_LE(Apart(Z(), c.restZ), 1.0f) << Z();
        EXPECT_EQ(finished, 1);
        Frames(120);
        EXPECT_EQ(finished, 1) << "once";
        EXPECT_LE(Apart(Z(), c.restZ), 1.0f) << "and stays";
    }
}

TEST_F(LuckyWheelTest, TheClockwiseAngleAndTheDecelerationStartFromTheCurrentOrientation) {
    const float zs[] = {0, 90, 270, 359.5f};
    const float clockwise[] = {0, -270, -90, -0.5f};
    for (int i = 0; i < 4; ++i) {
        wheel->node->SetEulerAngles({0, 0, zs[i]});
        EXPECT_NEAR(wheel->GetCurClockwiseAngle(), clockwise[i], 1e-3f) << zs[i];
    }
    // Deceleration begins at the current clockwise angle and closes 4 % of the way per 0.02 s step.
    wheel->_state = LuckyWheel::State::StopReady;
    wheel->_minTime = 0;
    wheel->_time = 1;
    wheel->_endAngle = -810;
    wheel->node->SetEulerAngles({0, 0, 90});
    wheel->FixedUpdate();
    ASSERT_EQ(wheel->_state, LuckyWheel::State::End);
    const float start = wheel->_tempAngle;
    EXPECT_NEAR(start, wheel->GetCurClockwiseAngle(), 1e-3f);
    wheel->FixedUpdate();
    EXPECT_NEAR(wheel->_tempAngle, start + (-810 - start) * 0.04f, 1e-3f);
}

TEST_F(LuckyWheelTest, StopWhileSpinningSnapsExactlyAndTheTimedStopReadyNeverFires) {
    wheel->SwitchStart(90, [this] { ++finished; });
    Frames(30);
    ASSERT_EQ(wheel->_state, LuckyWheel::State::Start);
    wheel->SwitchStop();
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(Z(), 270, 1e-3f);
    EXPECT_EQ(wheel->_time, 0);
    Frames(60 * 5);
    EXPECT_EQ(wheel->_state, LuckyWheel::State::Stop) << "no stop-ready after the stop";
    EXPECT_NEAR(Z(), 270, 1e-3f);
    EXPECT_EQ(finished, 1);
    wheel->SwitchStop();
    EXPECT_EQ(finished, 1) << "the callback was cleared";
}

// The pending stop-ready must go with the spin: left alone, it would wake the idle wheel after
// the minimum time, slow it down to the old end angle and call the old callback.
TEST_F(LuckyWheelTest, BackToIdleAfterAStartSpinsIdlyForGoodWithoutCallingBack) {
    wheel->SwitchStart(90, [this] { ++finished; });
    Frames(30);
    wheel->SwitchNone();
    float before = Z(), travelled = 0;
    for (int frame = 0; frame < 60 * 8; ++frame) {
        Frames(1);
        ASSERT_EQ(wheel->_state, LuckyWheel::State::None) << "frame " << frame;
        travelled += std::fmod(before - Z() + 360.f, 360.f);
        before = Z();
    }
    EXPECT_NEAR(travelled / 8, 30, 1) << "idle speed, clockwise";
    EXPECT_EQ(finished, 0);

    // A callback that starts the next spin keeps that spin's callback.
    int second = 0;
    wheel->SwitchStart(180, [&] { wheel->SwitchStart(0, [&] { ++second; }); });
    wheel->SwitchStop();
    EXPECT_EQ(wheel->_state, LuckyWheel::State::Start);
    wheel->SwitchStop();
    EXPECT_EQ(second, 1);
}

}  // namespace
}  // namespace Tovela
