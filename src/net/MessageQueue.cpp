/*
 * Producers append under the mutex and consumers take whole lists. The byte total and the count
 * change in the same locked section as the lists, which lets Empty answer from the atomic alone.
 * Taking or dropping messages signals mRoom after the lock is released, so a woken producer does
 * not run straight into a held mutex.
 */
#include "net/MessageQueue.h"

#include "net/StreamBufferPool.h"

namespace Tovela {

MessageQueue::MessageQueue(int capacity) {
    if (capacity > 0) {
        mCodeList.reserve(static_cast<size_t>(capacity));
        mMessageList.reserve(static_cast<size_t>(capacity));
    }
}

// Adds no code. Codes and messages are matched by index alone, so a queue read with codes needs
// the other overload for each message.
void MessageQueue::Add(ByteArray o) {
    std::lock_guard lock(mMutex);
    mQueuedBytes += o.size();
    mMessageList.push_back(std::move(o));
    mCount.store(mMessageList.size(), std::memory_order_release);
}

void MessageQueue::Add(int code, ByteArray o) {
    std::lock_guard lock(mMutex);
    mQueuedBytes += o.size();
    mCodeList.push_back(code);
    mMessageList.push_back(std::move(o));
    mCount.store(mMessageList.size(), std::memory_order_release);
}

void MessageQueue::AddRange(std::vector<int>& codes, std::vector<ByteArray>& messages) {
    if (messages.empty()) return;
    std::lock_guard lock(mMutex);
    mCodeList.insert(mCodeList.end(), codes.begin(), codes.end());
    for (auto& m : messages) {
        // The size is read before the move, which leaves the source array without its bytes.
        mQueuedBytes += m.size();
        mMessageList.push_back(std::move(m));
    }
    mCount.store(mMessageList.size(), std::memory_order_release);
    codes.clear();
    messages.clear();
}

void MessageQueue::MoveTo(std::vector<ByteArray>& bytesList) { Take(nullptr, bytesList); }

void MessageQueue::MoveTo(std::vector<int>& codeList, std::vector<ByteArray>& bytesList) { Take(&codeList, bytesList); }

void MessageQueue::Take(std::vector<int>* codeList, std::vector<ByteArray>& bytesList) {
    {
        std::lock_guard lock(mMutex);
        if (codeList) {
            codeList->insert(codeList->end(), mCodeList.begin(), mCodeList.end());
            mCodeList.clear();
        }
        if (bytesList.empty()) {
            // The swap leaves the consumer's empty vector, with its capacity, to the queue, so a
            // consumer that reuses its list saves allocations on both sides.
            bytesList.swap(mMessageList);
        } else {
            for (auto& m : mMessageList) bytesList.push_back(std::move(m));
            mMessageList.clear();
        }
        mQueuedBytes = 0;
        mCount.store(0, std::memory_order_release);
    }
    mRoom.notify_all();
}

bool MessageQueue::Empty() { return mCount.load(std::memory_order_acquire) == 0; }

void MessageQueue::Dispose() {
    std::vector<ByteArray> dropped;
    {
        std::lock_guard lock(mMutex);
        if (disposedValue) return;
        disposedValue = true;
        dropped.swap(mMessageList);
        mCodeList.clear();
        mQueuedBytes = 0;
        mCount.store(0, std::memory_order_release);
    }
    mRoom.notify_all();
    // Recycled outside the lock, so producers do not wait for the pool.
    for (auto& m : dropped) StreamBufferPool::RecycleBuffer(std::move(m));
}

size_t MessageQueue::QueuedBytes() {
    std::lock_guard lock(mMutex);
    return mQueuedBytes;
}

void MessageQueue::WaitForRoom(size_t maxBytes, const std::function<bool()>& stop) {
    std::unique_lock lock(mMutex);
    // The limit is checked before adding, not after: with maxBytes 100, a producer passes at 99
    // queued bytes and may then exceed the limit by its next message.
    mRoom.wait(lock, [&] { return mQueuedBytes < maxBytes || stop(); });
}

// A waiter holds the mutex from testing stop until it sleeps. Passing through the lock once means
// the notification cannot fall between the two and be lost.
void MessageQueue::Wake() {
    { std::lock_guard lock(mMutex); }
    mRoom.notify_all();
}

}  // namespace Tovela
