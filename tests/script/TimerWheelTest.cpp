// The timing wheel: jiffy arithmetic in single precision, wheel placement and cascades, firing
// order, deletion inside handlers and handler failures.
#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/LuaTimer.h"
#include "script/LuaTimerAndScale.h"
#include "script/TimerWheel.h"

using namespace Tovela;

namespace {

constexpr float kJiffy = TimerWheel::jiffies_sec;

// Ticks one jiffy at a time until `sn` has fired; returns the number of ticks, or -1.
int TicksUntilFired(TimerWheel& w, const bool& fired, int limit) {
    for (int i = 1; i <= limit; ++i) {
        w.tick(kJiffy);
        if (fired) return i;
    }
    return -1;
}

TEST(TimerWheel, DelayZeroFiresAtTheNextJiffyNeverInsideAdd) {
    TimerWheel w;
    int calls = 0;
    w.AddDelay(0, [&](int) { ++calls; });
    EXPECT_EQ(calls, 0);
    w.tick(kJiffy / 2);
    EXPECT_EQ(calls, 0);
    w.tick(kJiffy / 2 + 0.001f);
    EXPECT_EQ(calls, 1);
}

TEST(TimerWheel, DelaysLandOnTheJiffyTheyName) {
    struct Case {
        int delay;
        int tick;   // the jiffy (counted from scheduling) on which it fires
        int wheel;  // where it waits first
    } cases[] = {
        {19, 1, 0}, {20, 2, 0}, {100, 6, 0}, {5119, 256, 0}, {5120, 257, 1}, {6000, 301, 1}, {20000, 1001, 1},
    };
    for (auto& c : cases) {
        TimerWheel w;
        bool fired = false;
        int sn = w.AddDelay(c.delay, [&](int) { fired = true; });
        EXPECT_EQ(w.WheelOf(sn), c.wheel) << c.delay;
        EXPECT_EQ(TicksUntilFired(w, fired, 2000), c.tick) << c.delay;
    }
    TimerWheel w;
    EXPECT_EQ(w.WheelOf(w.AddDelay(2000000000, [](int) {})), 3);
    EXPECT_EQ(w.WheelOf(w.AddDelay(335544319, [](int) {})), 2);
    EXPECT_EQ(w.WheelOf(w.AddDelay(335544320, [](int) {})), 3);
}

TEST(TimerWheel, SixteenMillisecondFramesFireAHundredMillisecondTimerOnTheSixthJiffy) {
    TimerWheel w;
    int firedFrame = 0;
    w.AddDelay(100, [&](int) { firedFrame = 1; });
    for (int frame = 1; frame <= 20 && !firedFrame; ++frame) {
        w.tick(0.016f);
        if (firedFrame) firedFrame = frame;
    }
    // The sixth jiffy is counted once 0.12 s have piled up: in the eighth frame (0.128 s).
    EXPECT_EQ(firedFrame, 8);
}

TEST(TimerWheel, RemainderStaysInTheSinglePrecisionPile) {
    TimerWheel w;
    int calls = 0;
    w.AddDelay(20, [&](int) { ++calls; });  // the second jiffy
    w.tick(0.05f);
    EXPECT_EQ(calls, 1);  // two jiffies counted in one call
    EXPECT_NEAR(w.pileSeconds(), 0.01f, 1e-6f);
    w.AddDelay(0, [&](int) { ++calls; });
    w.tick(0.01f);
    EXPECT_LT(w.pileSeconds(), kJiffy);  // 0.01 + 0.01 in floats stays just below one jiffy
    EXPECT_EQ(calls, 1);
    w.tick(0.0001f);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(w.now(), 60);
}

TEST(TimerWheel, FiringOrderIsSlotOrderThenAddOrderWithOneNow) {
    TimerWheel w;
    std::vector<std::string> log;
    auto rec = [&](const char* name) {
        return [&log, &w, name](int) { log.push_back(std::string(name) + "@" + std::to_string(w.now())); };
    };
    w.AddDelay(40, rec("late"));
    w.AddDelay(0, rec("a"));
    w.AddDelay(10, rec("b"));
    w.AddDelay(20, rec("c"));
    w.tick(0.061f);  // three jiffies in one call
    EXPECT_EQ(log, (std::vector<std::string>{"a@61", "b@61", "c@61", "late@61"}));
}

TEST(TimerWheel, RepeatingTimersAndTheirEnds) {
    TimerWheel w;
    int repeats = 0, zeroCycle = 0, stopper = 0;
    w.Add(0, 40, [&](int) { return ++repeats < 3; });
    w.Add(0, 0, [&](int) { ++zeroCycle; return true; });  // cycle 0: once, whatever it answers
    int sn = w.Add(0, 20, [&](int self) {
        ++stopper;
        w.Delete(self);
        return true;  // deleted by itself: not re-armed although it asks to be
    });
    for (int i = 0; i < 20; ++i) w.tick(kJiffy);
    EXPECT_EQ(repeats, 3);
    EXPECT_EQ(zeroCycle, 1);
    EXPECT_EQ(stopper, 1);
    EXPECT_EQ(w.liveCount(), 0u);
    EXPECT_EQ(w.Delete(sn), sn);
    EXPECT_EQ(w.Delete(12345), 12345);
}

TEST(TimerWheel, DeleteInsideAHandlerStopsATimerDueLaterInTheSameTick) {
    TimerWheel w;
    std::vector<int> fired;
    int second = 0;
    w.AddDelay(0, [&](int sn) {
        fired.push_back(sn);
        w.Delete(second);
    });
    second = w.AddDelay(0, [&](int sn) { fired.push_back(sn); });
    // A timer added by a handler waits for the next jiffy.
    w.AddDelay(0, [&](int) { w.AddDelay(0, [&](int sn) { fired.push_back(sn); }); });
    w.tick(kJiffy);
    EXPECT_EQ(fired, (std::vector<int>{1}));
    w.tick(kJiffy);
    EXPECT_EQ(fired, (std::vector<int>{1, 4}));
}

TEST(TimerWheel, AThrowingHandlerLeavesTheRestForTheNextTick) {
    TimerWheel w;
    std::vector<int> fired;
    w.AddDelay(0, [&](int sn) { fired.push_back(sn); });
    int bad = w.Add(0, 20, [&](int) -> bool { throw std::runtime_error("script error"); });
    w.AddDelay(0, [&](int sn) { fired.push_back(sn); });
    EXPECT_THROW(w.tick(kJiffy), std::runtime_error);
    EXPECT_EQ(fired, (std::vector<int>{1}));
    EXPECT_EQ(w.liveCount(), 2u);  // the thrower keeps its number, not re-armed
    w.tick(0);
    EXPECT_EQ(fired, (std::vector<int>{1, 3}));
    for (int i = 0; i < 5; ++i) w.tick(kJiffy);
    EXPECT_EQ(w.liveCount(), 1u);
    w.Delete(bad);
    EXPECT_EQ(w.liveCount(), 0u);
}

TEST(TimerWheel, InitDropsTimersButKeepsCounting) {
    TimerWheel w;
    int calls = 0;
    int first = w.AddDelay(0, [&](int) { ++calls; });
    EXPECT_EQ(first, 1);
    w.tick(0.5f);
    w.AddDelay(0, [&](int) { ++calls; });
    w.init();
    w.tick(kJiffy);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(w.now(), 520);
    EXPECT_EQ(w.AddDelay(0, [](int) {}), 3);
    EXPECT_EQ(TimerWheel::intpow(256, 3), 16777216);
    EXPECT_EQ(TimerWheel::intpow(7, 0), 1);
}

TEST(TimerWheel, AHandlerThatInitsItsOwnWheelEndsItsTimer) {
    // The handler drops every timer, its own included, and then asks to repeat: after `init`
    // the timer is simply gone, and so are the others that were due in the same tick.
    TimerWheel w;
    int calls = 0, other = 0;
    w.Add(0, 20, [&](int) {
        ++calls;
        w.init();
        return true;
    });
    w.AddDelay(0, [&](int) { ++other; });
    for (int i = 0; i < 10; ++i) w.tick(kJiffy);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(w.liveCount(), 0u);
    int later = 0;
    w.AddDelay(0, [&](int) { ++later; });  // the wheel works on
    w.tick(kJiffy);
    EXPECT_EQ(later, 1);
}

TEST(TimerWheel, NowIsTheLow32BitsOfTheTruncatedMilliseconds) {
    // Past about 24.8 days the milliseconds leave the 32-bit range and wrap as two's complement;
    // delays keep working across the wrap because deadlines wrap the same way.
    struct Case {
        float seconds;
        int now;
    } cases[] = {  // seconds whose milliseconds are exact in single precision
        {1.5f, 1500},
        {1048576.0f, 1048576000},
        {2228224.0f, static_cast<int>(2228224000LL - 4294967296LL)},  // past INT_MAX: negative
        {4718592.0f, static_cast<int>(4718592000LL - 4294967296LL)},  // past a whole turn
        {-3.0f, -3000},                                               // truncation toward zero
    };
    for (auto& c : cases) {
        TimerWheel w;
        w.tick(c.seconds);
        EXPECT_EQ(w.now(), c.now) << c.seconds;
    }
    TimerWheel w;
    w.tick(2147483.0f);  // a delay that straddles the wrap
    bool fired = false;
    w.AddDelay(5000, [&](int) { fired = true; });
    for (int i = 0; i < 300 && !fired; ++i) w.tick(kJiffy);
    EXPECT_TRUE(fired);
}

TEST(TimerWheel, HugeOrBrokenFrameTimesNeitherHangNorPoisonTheClock) {
    // A phone resumed after a week hands over a week of unscaled time in one frame: in single
    // precision 604800 - 0.02 is 604800 again, so counting jiffies one subtraction at a time
    // would never end. Infinity and NaN are no frame time at all and are ignored.
    TimerWheel w;
    int fired = 0;
    w.AddDelay(100, [&](int) { ++fired; });
    w.Add(0, 1000, [&](int) { return true; });
    w.tick(604800.0f);
    EXPECT_EQ(fired, 1);
    EXPECT_LT(w.pileSeconds(), kJiffy);
    EXPECT_EQ(w.now(), 604800000);
    for (float broken : {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN(), 3e38f}) {
        w.tick(broken);
        EXPECT_EQ(w.now(), 604800000) << broken;
    }
    // Longer than every wheel spans (about 700 years of jiffies): counted, then the pile is empty.
    TimerWheel aeon;
    aeon.tick(3e10f);
    EXPECT_EQ(aeon.pileSeconds(), 0.0f);
    bool after = false;
    w.AddDelay(0, [&](int) { after = true; });
    w.tick(kJiffy);
    EXPECT_TRUE(after);
}

TEST(TimerWheel, ManyTimersDeletedAcrossTheWheelsFireOnceEachOnTheirJiffy) {
    // Deleting most of a slot's timers packs the slot; numbers are looked up among thousands.
    TimerWheel w;
    const int n = 12000;
    std::vector<int> sns(n), firedAt(n, 0), firedCount(n, 0);
    int jiffy = 0;
    for (int i = 0; i < n; ++i) {
        int delay = (i * 7919) % 9000;  // wheel 0 and wheel 1
        sns[i] = w.AddDelay(delay, [&, i](int sn) {
            EXPECT_EQ(sn, sns[i]);
            ++firedCount[i];
            firedAt[i] = jiffy;
        });
    }
    for (int i = 0; i < n; ++i) {
        if (i % 3 != 0) {
            EXPECT_EQ(w.Delete(sns[i]), sns[i]);
        }
    }
    EXPECT_EQ(w.liveCount(), static_cast<size_t>(n / 3));
    for (jiffy = 1; jiffy <= 500 && w.liveCount() > 0; ++jiffy) w.tick(kJiffy);
    EXPECT_EQ(w.liveCount(), 0u);
    for (int i = 0; i < n; ++i) {
        int delay = (i * 7919) % 9000;
        EXPECT_EQ(firedCount[i], i % 3 == 0 ? 1 : 0) << i;
        if (i % 3 == 0 && delay < 5120) {
            EXPECT_EQ(firedAt[i], delay / 20 + 1) << i;
        }
    }
    EXPECT_EQ(w.WheelOf(sns[0]), -1);
    EXPECT_EQ(w.Delete(sns[0]), sns[0]);  // already fired: nothing to do
}

TEST(TimerWheel, AHandlerThatDeletesItselfAndAddsAnotherKeepsThemApart) {
    // The new timer may take the record the deleted one had: it must neither inherit the old
    // timer's repetition nor be mistaken for it.
    TimerWheel w;
    std::vector<std::string> log;
    int replacement = 0;
    int first = w.Add(0, 20, [&](int self) {
        log.push_back("first");
        w.Delete(self);
        replacement = w.AddDelay(40, [&](int) { log.push_back("second"); });
        return true;
    });
    for (int i = 0; i < 6; ++i) w.tick(kJiffy);
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_NE(replacement, first);
    EXPECT_EQ(w.liveCount(), 0u);
}

TEST(LuaTimer, SchedulersAreSeparate) {
    LuaTimer::init();
    LuaTimerAndScale::init();
    int a = LuaTimer::Add(0, 0, [](int) { return false; });
    int b = LuaTimerAndScale::Add(0, 0, [](int) { return false; });
    EXPECT_EQ(LuaTimer::Add(0, 0, [](int) { return false; }), a + 1);
    EXPECT_EQ(LuaTimerAndScale::Add(0, 0, [](int) { return false; }), b + 1);
    int scaled = 0;
    LuaTimerAndScale::AddDelay(0, [&](int) { ++scaled; });
    LuaTimer::tick(1);
    EXPECT_EQ(scaled, 0);
    LuaTimerAndScale::tick(TimerWheel::jiffies_sec);
    EXPECT_EQ(scaled, 1);
}

}  // namespace
