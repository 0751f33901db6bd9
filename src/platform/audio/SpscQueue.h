// A bounded queue between exactly one producing thread and exactly one consuming thread, with
// no lock on either side: the producer only writes the tail and the consumer only the head, and
// each publishes its slot with a release store that the other side reads with an acquire load.
// That pairing is also what makes the payload (shared pointers, vectors) safe to hand over.
//
// Neither side ever waits here: a push into a full queue and a pop from an empty one answer
// false, and the caller decides (the mixer's main-thread side keeps an overflow list; the mixer
// thread sleeps on its own signal).
#pragma once

#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

namespace Engine {

template <class T>
class SpscQueue {
public:
    // `capacity` is rounded up to a power of two.
    explicit SpscQueue(size_t capacity) {
        size_t n = 1;
        while (n < capacity) n <<= 1;
        slots_.resize(n);
        mask_ = n - 1;
    }
    SpscQueue(const SpscQueue&) = delete;
    SpscQueue& operator=(const SpscQueue&) = delete;

    // Producer only.
    bool TryPush(T&& value) {
        size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == slots_.size()) return false;
        slots_[tail & mask_] = std::move(value);
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer only. The slot is cleared as it is taken, so what it held is released by the
    // consumer and not kept until the producer comes round again.
    bool TryPop(T& out) {
        size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        out = std::move(slots_[head & mask_]);
        slots_[head & mask_] = T{};
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

    // Either side; a snapshot that may be stale by the time it is read.
    bool Empty() const {
        return head_.load(std::memory_order_acquire) == tail_.load(std::memory_order_acquire);
    }
    size_t capacity() const { return slots_.size(); }

private:
    std::vector<T> slots_;
    size_t mask_ = 0;
    alignas(64) std::atomic<size_t> head_{0};
    alignas(64) std::atomic<size_t> tail_{0};
};

}  // namespace Engine
