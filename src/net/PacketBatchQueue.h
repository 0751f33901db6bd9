// The hand-off of received packets from a socket's receive thread to the main thread, in
// batches rather than one array per packet.
//
// The receive thread cuts every complete frame of one read into a `PacketBatch`: the codes, and
// the bodies' places in one block that holds the frames as they were read. `Publish` queues the batch
// and gives the thread a recycled one back in the same step; the main thread takes every queued
// batch at once (`TakeAll`) and returns them when delivered (`Recycle`). Blocks keep their
// capacity across uses, so a connection in its steady state allocates nothing per packet, and
// each side takes one lock per read or per frame, not per packet.
//
// Not for: the arrays scripts get from StreamBufferPool. Bodies here live in the blocks and are
// valid until their batch is recycled; whoever hands one on copies it.
//
// A producer may wait for room (`WaitForRoom`) so that a server sending faster than the main
// thread consumes cannot grow the queue without bound; the wait ends when the consumer takes the
// batches or when `Wake` is called to stop the producer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace Tovela {

struct PacketBatch {
    struct Packet {
        int code;
        uint32_t offset;  // into `bodies`
        uint32_t length;
    };

    std::vector<Packet> packets;
    std::vector<uint8_t> bodies;  // the block; bytes between bodies (headers) are ignored

    bool Empty() const { return packets.empty(); }
    const uint8_t* Body(const Packet& p) const { return bodies.data() + p.offset; }
    // Empties the batch and keeps its storage.
    void Clear() {
        packets.clear();
        bodies.clear();
    }
};

class PacketBatchQueue {
public:
    PacketBatchQueue() = default;
    PacketBatchQueue(const PacketBatchQueue&) = delete;
    PacketBatchQueue& operator=(const PacketBatchQueue&) = delete;

    // Producer: queues `batch` when it holds packets and leaves an empty batch in its place
    // (a recycled one when there is one). An empty batch is left as it is.
    void Publish(PacketBatch& batch);
    // Consumer: appends every queued batch to `out`, oldest first, and empties the queue.
    void TakeAll(std::vector<PacketBatch>& out);
    // Consumer: hands delivered batches back for reuse (a few are kept, the rest freed) and
    // empties `batches`.
    void Recycle(std::vector<PacketBatch>& batches);

    // Lock-free; a consumer polling every frame does not contend with the producer.
    bool Empty() const { return mCount.load(std::memory_order_acquire) == 0; }
    // The first call drops every queued packet; later calls do nothing. The queue stays usable.
    void Dispose();

    // Body bytes of the packets queued now.
    size_t QueuedBytes() const { return mQueuedBytes.load(std::memory_order_acquire); }
    // Blocks while at least `maxBytes` are queued and `stop()` is false; `stop` is evaluated
    // under the queue's lock, so set its flag before calling Wake.
    void WaitForRoom(size_t maxBytes, const std::function<bool()>& stop);
    void Wake();

private:
    // Recycled batches kept for the producer: enough to cover those in flight between a busy
    // receive thread and one frame of the main thread, without holding on to much memory once a
    // burst is over (at least two are kept whatever their blocks' size).
    static constexpr size_t kMaxSpareBatches = 16;
    static constexpr size_t kMaxSpareBytes = 1u << 20;
    static constexpr size_t kMinSpareBatches = 2;

    std::mutex mMutex;
    std::condition_variable mRoom;
    std::vector<PacketBatch> mQueued;
    std::vector<PacketBatch> mSpare;
    size_t mSpareBytes = 0;  // block capacity held by mSpare
    // Written under mMutex, read without it by Empty, QueuedBytes and the fast path of
    // WaitForRoom.
    std::atomic<size_t> mCount{0};
    std::atomic<size_t> mQueuedBytes{0};
    bool disposedValue = false;
};

}  // namespace Tovela
