// Frame time settings that scripts reach: refused time scales, and the limit on fixed steps that
// keeps a huge time scale or a tiny fixed step from holding a frame.
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "support/EngineTestFixture.h"

using namespace Engine;

namespace {

class FixedCounter : public Behaviour {
public:
    int fixed = 0;
    void FixedUpdate() override { ++fixed; }
};

class TimeTest : public Tovela::Test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        log = std::make_shared<CaptureSink>();
        Log::AddSink(log);
    }
    void TearDown() override {
        Log::RemoveSink(log);
        EngineTest::TearDown();
    }
    size_t Refusals() const {
        size_t n = 0;
        for (auto& l : log->Lines()) n += l.level == LogLevel::Warning && l.text.find("is not a time scale") != std::string::npos;
        return n;
    }
    std::shared_ptr<CaptureSink> log;
};

TEST_F(TimeTest, ATimeScaleThatIsNoNumberOfZeroOrMoreIsRefusedAndTheOldOneStays) {
    Time::SetTimeScale(2.5f);
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), -1.0f, -std::numeric_limits<float>::infinity(),
                      std::numeric_limits<float>::infinity()}) {
        Time::SetTimeScale(bad);
        EXPECT_EQ(Time::timeScale(), 2.5f) << bad;
    }
    EXPECT_EQ(Refusals(), 4u);
    EXPECT_TRUE(log->Contains("Time.timeScale: -1 is not a time scale (a finite number, 0 or more); it stays 2.5"));
    Time::SetTimeScale(0);
    EXPECT_EQ(Time::timeScale(), 0.0f);
    Time::SetTimeScale(1e30f);  // huge but a number: taken, and the fixed steps are limited
    EXPECT_EQ(Time::timeScale(), 1e30f);
    EXPECT_EQ(Refusals(), 4u);
}

TEST_F(TimeTest, FixedStepsOfOneFrameStopAtTheLimitAndTheRestIsDropped) {
    auto* counter = GameObject::Create("c")->AddComponent<FixedCounter>();
    Runtime::Get().UseSteppedClock(1.0 / 3.0);  // the longest frame scaled time counts
    Runtime::Get().Step();
    counter->fixed = 0;
    // At a time scale of 1 the default limit never drops a step: 1/3 s is 16.7 steps of 0.02 s.
    EXPECT_EQ(Time::FixedStepLimit(), 17);
    for (int i = 0; i < 3; ++i) Runtime::Get().Step();
    EXPECT_EQ(counter->fixed, 50);  // 1 s of 0.02 s steps

    struct Case {
        const char* name;
        float timeScale;
        float fixedDeltaTime;
        int maximumFixedSteps;
        int perFrame;
    } cases[] = {
        {"huge scale, default limit", 1e30f, 0.02f, 0, 17},
        {"tiny fixed step, default limit", 1.0f, 1e-9f, 0, Time::kFixedStepCeiling},
        {"set limit", 1000.0f, 0.02f, 40, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Time::SetTimeScale(c.timeScale);
        Time::SetFixedDeltaTime(c.fixedDeltaTime);
        Time::SetMaximumFixedSteps(c.maximumFixedSteps);
        counter->fixed = 0;
        Runtime::Get().Step();
        EXPECT_EQ(counter->fixed, c.perFrame);
        counter->fixed = 0;
        Runtime::Get().Step();  // nothing of the dropped time is carried over into a backlog
        EXPECT_EQ(counter->fixed, c.perFrame);
    }
    Time::SetTimeScale(1);
    Time::SetFixedDeltaTime(0.02f);
    Time::SetMaximumFixedSteps(0);
    counter->fixed = 0;
    Runtime::Get().Step();
    EXPECT_NEAR(counter->fixed, 16, 1);
}

}  // namespace
