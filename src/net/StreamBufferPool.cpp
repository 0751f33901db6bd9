/*
 * Keeps idle stream buffers and byte arrays in queues, one queue per size, so that a request can
 * reuse an item instead of allocating. Both sets live in the one Pools object behind P(), each
 * with its own mutex and count. A Get call takes from the front of a queue and allocates on a
 * miss; a Recycle call wipes the item and appends it. The counts change under the mutex together
 * with the queues, while the public getters read them without it.
 */
#include "net/StreamBufferPool.h"

#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

namespace Tovela {

namespace {

// Two independent halves: no method here takes one lock while holding the other, so stream and
// array requests do not wait for each other.
struct Pools {
    std::mutex streamLock;
    std::unordered_map<int, std::deque<std::shared_ptr<StreamBuffer>>> streamPool;
    std::atomic<int> streamCount{0};

    std::mutex bufferLock;
    std::unordered_map<int, std::deque<ByteArray>> bufferPool;
    // Read without the lock by the early cap check, hence atomic.
    std::atomic<int> bufferCount{0};
};

Pools& P() {
    // Never destroyed: socket threads of clients that outlive main() may still recycle.
    static Pools* pools = new Pools;
    return *pools;
}

void CheckSize(int expectedSize) {
    if (expectedSize <= 0) throw std::invalid_argument("expectedSize must > 0!");
}

}  // namespace

std::shared_ptr<StreamBuffer> StreamBufferPool::GetStream(int expectedSize, bool canWrite, bool canRead) {
    CheckSize(expectedSize);
    auto& p = P();
    std::shared_ptr<StreamBuffer> taken;
    {
        std::lock_guard lock(p.streamLock);
        auto& queue = p.streamPool[expectedSize];
        if (!queue.empty()) {
            p.streamCount.fetch_sub(1, std::memory_order_relaxed);
            taken = std::move(queue.front());
            queue.pop_front();
            // A reused stream gets the flags of this request, just as a new one gets them from its
            // constructor.
            taken->SetOperate(canWrite, canRead);
        }
    }
    if (!taken) taken = std::make_shared<StreamBuffer>(expectedSize, canWrite, canRead);
    return taken;
}

void StreamBufferPool::RecycleStream(std::shared_ptr<StreamBuffer> stream) {
    if (!stream || stream->size() == 0) return;
    auto& p = P();
    std::lock_guard lock(p.streamLock);
    // The size is the key, so it is read before the pointer is moved into the queue.
    auto& queue = p.streamPool[stream->size()];
    stream->ClearBuffer();
    stream->ResetStream();
    p.streamCount.fetch_add(1, std::memory_order_relaxed);
    queue.push_back(std::move(stream));
}

ByteArray StreamBufferPool::GetBuffer(int expectedSize) {
    CheckSize(expectedSize);
    auto& p = P();
    {
        std::lock_guard lock(p.bufferLock);
        auto& queue = p.bufferPool[expectedSize];
        if (!queue.empty()) {
            p.bufferCount.fetch_sub(1, std::memory_order_relaxed);
            ByteArray taken = std::move(queue.front());
            queue.pop_front();
            return taken;
        }
    }
    return ByteArray(static_cast<size_t>(expectedSize), 0);
}

ByteArray StreamBufferPool::GetBuffer(const StreamBuffer& streamBuffer) {
    // Throws for a stream of size 0, through CheckSize.
    ByteArray out = GetBuffer(streamBuffer.size());
    streamBuffer.CopyTo(out, 0, 0, streamBuffer.size());
    return out;
}

ByteArray StreamBufferPool::GetBuffer(const StreamBuffer& streamBuffer, int start, int length) {
    return streamBuffer.ToArray(start, length);
}

ByteArray StreamBufferPool::DeepCopy(const ByteArray& bytes) {
    // GetBuffer throws for a size of 0, so an empty array has to be answered first.
    if (bytes.empty()) return {};
    ByteArray out = GetBuffer(static_cast<int>(bytes.size()));
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

void StreamBufferPool::RecycleBuffer(ByteArray&& buffer) {
    if (buffer.empty()) return;
    auto& p = P();
    // Strictly greater: at a count of 500 the array is still pooled, making 501, and the next one
    // is freed.
    if (p.bufferCount.load(std::memory_order_relaxed) > BUFFER_POOL_SIZE) {
        ByteArray().swap(buffer);
        return;
    }
    ByteArray owned = std::move(buffer);
    // Wiped before the lock is taken, so that clearing a large array does not hold up other
    // threads.
    std::memset(owned.data(), 0, owned.size());
    std::lock_guard lock(p.bufferLock);
    auto& queue = p.bufferPool[static_cast<int>(owned.size())];
    p.bufferCount.fetch_add(1, std::memory_order_relaxed);
    queue.push_back(std::move(owned));
}

void StreamBufferPool::RecycleBuffers(std::vector<ByteArray>& buffers) {
    auto& p = P();
    if (p.bufferCount.load(std::memory_order_relaxed) <= BUFFER_POOL_SIZE) {
        for (auto& b : buffers)
            if (!b.empty()) std::memset(b.data(), 0, b.size());
        std::lock_guard lock(p.bufferLock);
        for (auto& b : buffers) {
            // The count is read again for each array because each push raises it: starting at 499
            // with five arrays, two are kept (500, then 501) and the clear below frees the other
            // three.
            if (b.empty() || p.bufferCount.load(std::memory_order_relaxed) > BUFFER_POOL_SIZE) continue;
            p.bufferCount.fetch_add(1, std::memory_order_relaxed);
            p.bufferPool[static_cast<int>(b.size())].push_back(std::move(b));
        }
    }
    buffers.clear();
}

int StreamBufferPool::streamCount() { return P().streamCount.load(std::memory_order_relaxed); }
int StreamBufferPool::bufferCount() { return P().bufferCount.load(std::memory_order_relaxed); }

void StreamBufferPool::Clear() {
    auto& p = P();
    {
        std::lock_guard lock(p.streamLock);
        for (auto& [size, queue] : p.streamPool) queue.clear();
        p.streamCount = 0;
    }
    std::lock_guard lock(p.bufferLock);
    for (auto& [size, queue] : p.bufferPool) queue.clear();
    p.bufferCount = 0;
}

}  // namespace Tovela
