/*
 * Covers the hand-over from a producer that adds messages to a consumer that moves all of them out
 * at once, with disposal and the wait for room.
 */
#include "net/MessageQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "net/StreamBufferPool.h"

using Tovela::ByteArray;
using Tovela::MessageQueue;
using Tovela::StreamBufferPool;

TEST(MessageQueue, MovesEverythingInOrderAndAppendsToWhatTheCallerHas) {
    // Three messages go into a queue built with 2, so that number is not an upper limit.
    MessageQueue q(2);
    EXPECT_TRUE(q.Empty());
    q.Add(1, ByteArray{1});
    q.Add(2, ByteArray{2, 2});
    q.Add(3, ByteArray{});
    EXPECT_FALSE(q.Empty());
    // Only body bytes count: 1 + 2 + 0.
    EXPECT_EQ(q.QueuedBytes(), 3u);

    std::vector<int> codes{0};
    std::vector<ByteArray> bodies{ByteArray{0}};
    q.MoveTo(codes, bodies);
    EXPECT_EQ(codes, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(bodies, (std::vector<ByteArray>{{0}, {1}, {2, 2}, {}}));
    EXPECT_TRUE(q.Empty());
    EXPECT_EQ(q.QueuedBytes(), 0u);

    q.Add(ByteArray{7});
    std::vector<ByteArray> plain;
    q.MoveTo(plain);
    EXPECT_EQ(plain, (std::vector<ByteArray>{{7}}));
}

TEST(MessageQueue, DisposeRecyclesQueuedArraysOnceAndTheQueueStaysUsable) {
    // The pool is shared by the whole process; clearing it makes the count of 2 below come from
    // this queue alone.
    StreamBufferPool::Clear();
    MessageQueue q(10);
    q.Add(1, ByteArray(4, 9));
    q.Add(2, ByteArray(4, 9));
    q.Dispose();
    EXPECT_TRUE(q.Empty());
    EXPECT_EQ(StreamBufferPool::bufferCount(), 2);

    q.Add(3, ByteArray(4, 9));
    q.Dispose();  // only the first call drops anything
    EXPECT_FALSE(q.Empty());
    std::vector<int> codes;
    std::vector<ByteArray> bodies;
    q.MoveTo(codes, bodies);
    EXPECT_EQ(codes, (std::vector<int>{3}));
    StreamBufferPool::Clear();
}

TEST(MessageQueue, ProducerWaitingForRoomResumesWhenDrainedOrStopped) {
    MessageQueue q(10);
    q.Add(1, ByteArray(100));
    std::atomic<bool> stop{false};
    std::atomic<int> passed{0};

    std::thread drained([&] {
        q.WaitForRoom(50, [&] { return stop.load(); });
        passed++;
    });
    std::vector<int> codes;
    std::vector<ByteArray> bodies;
    q.MoveTo(codes, bodies);
    // Joined before more is added, or the next 100 bytes could block this thread again.
    drained.join();

    q.Add(2, ByteArray(100));
    std::thread stopped([&] {
        q.WaitForRoom(50, [&] { return stop.load(); });
        passed++;
    });
    // Set before Wake, so that the woken thread finds it true. The 100 bytes stay queued, so
    // nothing else can release it.
    stop = true;
    q.Wake();
    stopped.join();
    EXPECT_EQ(passed, 2);
}
