// Lock-protected lists of (code, message) pairs that carry packets from the socket threads to the
// main thread and outgoing messages from the main thread to the send thread. Every operation runs
// under one mutex and moves whole lists, so a consumer takes everything queued in one step.
//
// Besides the hand-off, a producer may wait for room (`WaitForRoom`) so that a server that sends
// faster than the main thread consumes cannot make the queue grow without bound; the wait ends
// when the consumer takes the messages or when `Wake` is called to stop the producer.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "net/IMessageQueue.h"

namespace Tovela {

class MessageQueue : public IMessageQueue {
public:
    explicit MessageQueue(int capacity);
    ~MessageQueue() override = default;

    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    void Add(ByteArray o) override;
    void Add(int code, ByteArray o) override;
    void MoveTo(std::vector<ByteArray>& bytesList) override;
    void MoveTo(std::vector<int>& codeList, std::vector<ByteArray>& bytesList) override;
    // Appends all of `codes` and `messages` (same length) under one lock and empties them: a
    // producer with several messages at once takes the lock once.
    void AddRange(std::vector<int>& codes, std::vector<ByteArray>& messages);
    // Lock-free; a consumer polling every frame does not contend with the producer.
    bool Empty() override;
    // The first call hands every queued array back to the pool and empties the lists; later calls
    // do nothing. The queue stays usable.
    void Dispose() override;

    // Bytes of the messages queued now.
    size_t QueuedBytes();
    // Blocks while at least `maxBytes` are queued and `stop()` is false; `stop` is evaluated
    // under the queue's lock, so set its flag before calling Wake.
    void WaitForRoom(size_t maxBytes, const std::function<bool()>& stop);
    void Wake();

private:
    // Both MoveTo: the codes go to `codeList` when one is given, and stay queued otherwise.
    void Take(std::vector<int>* codeList, std::vector<ByteArray>& bytesList);

    std::mutex mMutex;
    std::condition_variable mRoom;
    std::vector<int> mCodeList;
    std::vector<ByteArray> mMessageList;
    size_t mQueuedBytes = 0;
    alignas(64) std::atomic<size_t> mCount{0};
    bool disposedValue = false;
};

}  // namespace Tovela
