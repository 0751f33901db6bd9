// The process-wide pool of stream buffers and plain byte arrays, keyed by exact size, so that the
// socket threads do not allocate per packet. Callable from any thread.
//
// Whoever takes an array or stream buffer owns it until handing it back with the matching
// Recycle call; after that it must not be used, because the next request of the same size gets
// it again. Returned items are zeroed and handed out oldest first. Pooled arrays are capped at
// about BUFFER_POOL_SIZE (the check is made before taking the lock, so a few more may slip in
// under contention); pooled stream buffers are not capped, as there is one per connection.
// Size keys are never removed: the pool lives as long as the process.
#pragma once

#include <atomic>
#include <memory>

#include "net/ByteArray.h"
#include "net/StreamBuffer.h"

namespace Tovela {

class StreamBufferPool {
public:
    static constexpr int BUFFER_POOL_SIZE = 500;

    // Both throw std::invalid_argument "expectedSize must > 0!" for a size of 0 or less.
    static std::shared_ptr<StreamBuffer> GetStream(int expectedSize, bool canWrite, bool canRead);
    static ByteArray GetBuffer(int expectedSize);
    static ByteArray GetBuffer(const StreamBuffer& streamBuffer);
    static ByteArray GetBuffer(const StreamBuffer& streamBuffer, int start, int length);
    // An empty array for an empty one, otherwise a pooled copy.
    static ByteArray DeepCopy(const ByteArray& bytes);

    static void RecycleStream(std::shared_ptr<StreamBuffer> stream);
    static void RecycleBuffer(ByteArray&& buffer);
    // RecycleBuffer for each array, under one lock; empties `buffers`.
    static void RecycleBuffers(std::vector<ByteArray>& buffers);

    static int streamCount();
    static int bufferCount();
    // Drops every idle item (the size keys stay). For tests and for shutting down.
    static void Clear();
};

}  // namespace Tovela
