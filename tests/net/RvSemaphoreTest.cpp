/*
 * Checks that units are counted, not lost, whether they are produced before or during a wait.
 */
#include "net/RvSemaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Tovela::RvSemaphore;

TEST(RvSemaphore, KeepsUnitsProducedBeforeAnyoneWaits) {
    RvSemaphore s;
    s.ProduceResrouce(2);
    s.WaitResource();
    s.WaitResource(1);
    EXPECT_EQ(s.Available(), 0);
}

TEST(RvSemaphore, WaiterTakesExactlyTheUnitsItAsksFor) {
    RvSemaphore s;
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        s.WaitResource(3);
        woke = true;
    });
    // Four single units against a request for three leave one, however the threads interleave.
    for (int i = 0; i < 4; ++i) s.ProduceResrouce();
    waiter.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(s.Available(), 1);
}
