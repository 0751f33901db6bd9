/*
 * Tests the process-wide pool that hands out byte arrays and stream buffers by exact size.
 * Recycled objects are recognised by address and must come back zeroed, so a caller never sees the
 * previous user's data. The fixture empties the pool before and after each test, because the
 * counts checked here would otherwise include what other tests left behind. The last test runs the
 * same take, use and return cycle from several threads.
 */
#include "net/StreamBufferPool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Tovela::ByteArray;
using Tovela::StreamBufferPool;

class StreamBufferPoolTest : public ::testing::Test {
protected:
    void SetUp() override { StreamBufferPool::Clear(); }
    void TearDown() override { StreamBufferPool::Clear(); }
};

TEST_F(StreamBufferPoolTest, HandsBackTheSameArrayZeroedOldestFirst) {
    ByteArray a(10, 0xAB), b(10, 0xCD);
    // Moving a vector hands over its storage, so these addresses still identify the two arrays
    // once the pool owns them.
    const uint8_t* first = a.data();
    const uint8_t* second = b.data();
    StreamBufferPool::RecycleBuffer(std::move(a));
    StreamBufferPool::RecycleBuffer(std::move(b));
    EXPECT_EQ(StreamBufferPool::bufferCount(), 2);

    ByteArray again = StreamBufferPool::GetBuffer(10);
    EXPECT_EQ(again.data(), first);
    EXPECT_EQ(again, ByteArray(10, 0));
    // The first array is still held by again, so the pool has to hand out the second. This
    // temporary is dropped without being recycled, which is why the count ends at 0.
    EXPECT_EQ(StreamBufferPool::GetBuffer(10).data(), second);
    // Keyed by exact size: nothing pooled for 11, so a fresh zeroed array.
    EXPECT_EQ(StreamBufferPool::GetBuffer(11), ByteArray(11, 0));
    EXPECT_EQ(StreamBufferPool::bufferCount(), 0);
}

TEST_F(StreamBufferPoolTest, KeepsTheFiveHundredAndFirstArrayAndDropsTheNext) {
    for (int i = 0; i < 500; ++i) StreamBufferPool::RecycleBuffer(ByteArray(3, 1));
    EXPECT_EQ(StreamBufferPool::bufferCount(), 500);
    // An array is taken in while the count is at most 500, so the 501st still gets in; at 501 the
    // next one is refused and the count stays.
    StreamBufferPool::RecycleBuffer(ByteArray(3, 1));
    EXPECT_EQ(StreamBufferPool::bufferCount(), 501);
    StreamBufferPool::RecycleBuffer(ByteArray(3, 1));
    EXPECT_EQ(StreamBufferPool::bufferCount(), 501);
}

TEST_F(StreamBufferPoolTest, PooledStreamComesBackRewoundZeroedWithNewPermissions) {
    auto sb = StreamBufferPool::GetStream(8, true, false);
    // Leaves four 0xFF bytes and a position of 4, so the checks for a zeroed buffer and position 0
    // below would notice a missing reset.
    sb->binaryWriter().Write(int32_t(-1));
    auto* writer = &sb->binaryWriter();
    auto* raw = sb.get();
    // The pool gets its own reference, and the reset that follows gives up the one held by the
    // test.
    StreamBufferPool::RecycleStream(sb);
    sb.reset();
    EXPECT_EQ(StreamBufferPool::streamCount(), 1);

    auto again = StreamBufferPool::GetStream(8, false, true);
    EXPECT_EQ(again.get(), raw);
    EXPECT_EQ(again->Position(), 0);
    EXPECT_EQ(again->GetBuffer(), ByteArray(8, 0));
    EXPECT_TRUE(again->CanRead());
    EXPECT_FALSE(again->CanWrite());
    EXPECT_THROW(again->binaryWriter(), std::logic_error);
    again->SetOperate(true, true);
    // The writer created before recycling is kept with the stream and becomes usable again once
    // writing is allowed.
    EXPECT_EQ(&again->binaryWriter(), writer);
}

TEST_F(StreamBufferPoolTest, RejectsNonPositiveSizesAndIgnoresEmptyReturns) {
    for (int size : {0, -1}) {
        EXPECT_THROW(StreamBufferPool::GetBuffer(size), std::invalid_argument);
        EXPECT_THROW(StreamBufferPool::GetStream(size, true, true), std::invalid_argument);
    }
    StreamBufferPool::RecycleBuffer(ByteArray());
    StreamBufferPool::RecycleStream(nullptr);
    EXPECT_EQ(StreamBufferPool::bufferCount(), 0);
    EXPECT_EQ(StreamBufferPool::streamCount(), 0);
    // GetBuffer refuses size 0, so copying an empty array has to be handled apart and gives an
    // empty array.
    EXPECT_TRUE(StreamBufferPool::DeepCopy(ByteArray()).empty());
    EXPECT_EQ(StreamBufferPool::DeepCopy(ByteArray{1, 2, 3}), (ByteArray{1, 2, 3}));
}

TEST_F(StreamBufferPoolTest, StaysConsistentUnderConcurrentUse) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < kRounds; ++i) {
                // Sizes run from 1 to 7, and the threads start at different ones but keep meeting
                // on the same sizes. For example, t = 3 and i = 5 give 1 + 8 % 7 = 2.
                int size = 1 + (i + t) % 7;
                ByteArray a = StreamBufferPool::GetBuffer(size);
                // Every handed-out array is ours alone and zeroed.
                for (uint8_t byte : a) ASSERT_EQ(byte, 0);
                // Leaves non-zero bytes, since t + 1 is at least 1, so the next holder fails its
                // check if the pool skips the zeroing.
                std::fill(a.begin(), a.end(), uint8_t(t + 1));
                StreamBufferPool::RecycleBuffer(std::move(a));
                auto s = StreamBufferPool::GetStream(size, true, true);
                s->GetBuffer()[0] = 1;
                StreamBufferPool::RecycleStream(std::move(s));
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_LE(StreamBufferPool::bufferCount(), StreamBufferPool::BUFFER_POOL_SIZE + kThreads);
    // Each thread holds one stream at a time, of one of seven sizes.
    EXPECT_LE(StreamBufferPool::streamCount(), kThreads * 7);
}
