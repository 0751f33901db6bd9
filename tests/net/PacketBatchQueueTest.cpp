/*
 * Covers the passing of whole packet batches between a producer and a consumer. Publish takes the
 * filled batch and leaves an empty one in its place, TakeAll hands over everything queued, and
 * Recycle returns the storage for later filling. Packets point into their batch's block, so bodies
 * must be read before the batch is recycled.
 */
#include "net/PacketBatchQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using Tovela::PacketBatch;
using Tovela::PacketBatchQueue;

namespace {

using Packets = std::vector<std::pair<int, std::vector<uint8_t>>>;

// Fills `batch` as the receive framing does: bodies at their places in one block.
void Fill(PacketBatch& batch, std::initializer_list<std::pair<int, std::vector<uint8_t>>> packets) {
    for (const auto& [code, body] : packets) {
        batch.bodies.push_back(0xEE);  // stands for a header between bodies
        // The offset is taken after the header byte and before the body goes in. For {1, {1, 2}}
        // and {2, {}} the block is EE 01 02 EE, with offsets 1 and 4 and lengths 2 and 0.
        batch.packets.push_back({code, static_cast<uint32_t>(batch.bodies.size()), static_cast<uint32_t>(body.size())});
        batch.bodies.insert(batch.bodies.end(), body.begin(), body.end());
    }
}

// Copies the bodies out, so the result does not depend on the batches afterwards.
Packets Read(const std::vector<PacketBatch>& batches) {
    Packets out;
    for (const auto& b : batches)
        for (const auto& p : b.packets) out.emplace_back(p.code, std::vector<uint8_t>(b.Body(p), b.Body(p) + p.length));
    return out;
}

}  // namespace

TEST(PacketBatchQueue, HandsOverWholeBatchesInOrderAndRecyclesTheirStorage) {
    PacketBatchQueue q;
    PacketBatch filling;
    q.Publish(filling);  // nothing cut: nothing queued
    EXPECT_TRUE(q.Empty());

    Fill(filling, {{1, {1, 2}}, {2, {}}});
    q.Publish(filling);
    EXPECT_TRUE(filling.Empty());
    Fill(filling, {{-3, {3}}});
    q.Publish(filling);
    EXPECT_FALSE(q.Empty());
    // One header byte per packet: (1 + 2) + (1 + 0) + (1 + 1) = 6.
    EXPECT_EQ(q.QueuedBytes(), 6u);  // what the blocks hold, headers included

    std::vector<PacketBatch> taken;
    q.TakeAll(taken);
    EXPECT_TRUE(q.Empty());
    EXPECT_EQ(q.QueuedBytes(), 0u);
    EXPECT_EQ(Read(taken), (Packets{{1, {1, 2}}, {2, {}}, {-3, {3}}}));

    // Delivered batches come back to the producer with their blocks, emptied.
    const uint8_t* block = taken.back().bodies.data();
    q.Recycle(taken);
    EXPECT_TRUE(taken.empty());
    Fill(filling, {{4, {4}}});
    q.Publish(filling);
    EXPECT_TRUE(filling.Empty());
    // The same address shows that the block was reused, not allocated anew. It belonged to the
    // last batch taken.
    EXPECT_EQ(filling.bodies.data(), block);
}

TEST(PacketBatchQueue, DisposeDropsQueuedPacketsOnceAndTheQueueStaysUsable) {
    PacketBatchQueue q;
    PacketBatch filling;
    Fill(filling, {{1, {1}}});
    q.Publish(filling);
    q.Dispose();
    EXPECT_TRUE(q.Empty());

    Fill(filling, {{2, {2}}});
    q.Publish(filling);
    q.Dispose();  // only the first call drops anything
    std::vector<PacketBatch> taken;
    q.TakeAll(taken);
    EXPECT_EQ(Read(taken), (Packets{{2, {2}}}));
}

TEST(PacketBatchQueue, ProducerWaitingForRoomResumesWhenDrainedOrStopped) {
    PacketBatchQueue q;
    PacketBatch filling;
    Fill(filling, {{1, std::vector<uint8_t>(100)}});
    q.Publish(filling);
    std::atomic<bool> stop{false};
    std::atomic<int> passed{0};

    // 101 bytes are queued, above the 50 asked for, so the thread can pass only once TakeAll has
    // emptied the queue.
    std::thread drained([&] {
        q.WaitForRoom(50, [&] { return stop.load(); });
        passed++;
    });
    std::vector<PacketBatch> taken;
    q.TakeAll(taken);
    // Without this join the second batch could block the first thread again, and its passing would
    // no longer show the effect of draining.
    drained.join();

    Fill(filling, {{2, std::vector<uint8_t>(100)}});
    q.Publish(filling);
    std::thread stopped([&] {
        q.WaitForRoom(50, [&] { return stop.load(); });
        passed++;
    });
    // The flag is set before Wake, so the waiter sees it when it checks again.
    stop = true;
    q.Wake();
    stopped.join();
    EXPECT_EQ(passed, 2);
}
