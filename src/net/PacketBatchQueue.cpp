/*
 * Circulates batches between producer and consumer: published ones wait in mQueued, delivered ones
 * are cleared and kept in mSpare, and the next publish takes a spare back. One mutex guards both
 * lists, and the atomic totals are written under it.
 */
#include "net/PacketBatchQueue.h"

namespace Tovela {

void PacketBatchQueue::Publish(PacketBatch& batch) {
    if (batch.Empty()) return;
    PacketBatch next;
    {
        std::lock_guard lock(mMutex);
        // The mutex already serialises writers, so a plain load and store suffice. Both totals are
        // read before the batch is moved away, and the bytes counted are the whole block, headers
        // included.
        mQueuedBytes.store(mQueuedBytes.load(std::memory_order_relaxed) + batch.bodies.size(), std::memory_order_release);
        mCount.store(mCount.load(std::memory_order_relaxed) + batch.packets.size(), std::memory_order_release);
        mQueued.push_back(std::move(batch));
        if (!mSpare.empty()) {
            next = std::move(mSpare.back());
            mSpare.pop_back();
            mSpareBytes -= next.bodies.capacity();
        }
    }
    batch = std::move(next);
}

void PacketBatchQueue::TakeAll(std::vector<PacketBatch>& out) {
    {
        std::lock_guard lock(mMutex);
        if (out.empty()) {
            out.swap(mQueued);
        } else {
            for (auto& b : mQueued) out.push_back(std::move(b));
            mQueued.clear();
        }
        mQueuedBytes.store(0, std::memory_order_release);
        mCount.store(0, std::memory_order_release);
    }
    mRoom.notify_all();
}

void PacketBatchQueue::Recycle(std::vector<PacketBatch>& batches) {
    for (auto& b : batches) b.Clear();
    {
        std::lock_guard lock(mMutex);
        for (auto& b : batches) {
            const size_t bytes = b.bodies.capacity();
            if (mSpare.size() >= kMaxSpareBatches) break;
            // Two blocks of 600 KiB are both kept although they exceed 1 MiB together; a third is
            // then refused, and the break frees the batches after it as well.
            if (mSpare.size() >= kMinSpareBatches && mSpareBytes + bytes > kMaxSpareBytes) break;
            mSpareBytes += bytes;
            mSpare.push_back(std::move(b));
        }
    }
    // What was not kept is freed here, outside the lock.
    batches.clear();
}

void PacketBatchQueue::Dispose() {
    std::vector<PacketBatch> dropped;
    {
        std::lock_guard lock(mMutex);
        if (disposedValue) return;
        disposedValue = true;
        dropped.swap(mQueued);
        mQueuedBytes.store(0, std::memory_order_release);
        mCount.store(0, std::memory_order_release);
    }
    mRoom.notify_all();
    // Recycle locks the same non-recursive mutex, so calling it inside the block above would
    // deadlock.
    Recycle(dropped);
}

void PacketBatchQueue::WaitForRoom(size_t maxBytes, const std::function<bool()>& stop) {
    // With room available this returns without consulting stop, so the caller has to check its own
    // flag afterwards.
    if (mQueuedBytes.load(std::memory_order_acquire) < maxBytes) return;
    std::unique_lock lock(mMutex);
    mRoom.wait(lock, [&] { return mQueuedBytes.load(std::memory_order_relaxed) < maxBytes || stop(); });
}

// Taking the lock first lets a producer that has just tested stop reach its sleep before the
// notification.
void PacketBatchQueue::Wake() {
    { std::lock_guard lock(mMutex); }
    mRoom.notify_all();
}

}  // namespace Tovela
