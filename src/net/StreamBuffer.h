// A fixed-capacity byte buffer with a memory stream, reader and writer over it, handed out by
// StreamBufferPool. The socket receive thread keeps one per connection as its receive buffer and
// cuts packet bodies out of it.
//
// The stream, reader and writer are made on first use and kept for the life of the buffer, so a
// pooled buffer reuses them. Read and write permissions are set per use (`SetOperate`) and are
// checked when the reader or writer is asked for; the buffer itself can always be reached with
// `GetBuffer`. Not thread-safe: one thread owns a stream buffer at a time.
#pragma once

#include <cstdint>
#include <memory>

#include "net/BinaryReader.h"
#include "net/BinaryWriter.h"
#include "net/ByteArray.h"
#include "net/MemoryStream.h"

namespace Tovela {

// Shared ownership lets scripts hold its stream, reader and writer as handles that keep the
// buffer alive (they are looked up afresh on each use, since `Dispose` replaces them).
class StreamBuffer : public std::enable_shared_from_this<StreamBuffer> {
public:
    // Throws std::invalid_argument "expectedSize must > 0!" for a size of 0 or less.
    StreamBuffer(int bufferSize, bool canWrite, bool canRead);

    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    void SetOperate(bool canWrite, bool canRead);

    MemoryStream& memStream();
    BinaryReader& binaryReader();
    BinaryWriter& binaryWriter();

    int size() const { return static_cast<int>(mBuffer.size()); }
    bool CanWrite() const { return canWrite; }
    bool CanRead() const { return canRead; }

    void CopyFrom(const uint8_t* src, int srcOffset, int dstOffest, int length);
    void CopyFrom(const ByteArray& src, int srcOffset, int dstOffest, int length);
    void CopyTo(uint8_t* dst, int srcOffset, int dstOffest, int length) const;
    void CopyTo(ByteArray& dst, int srcOffset, int dstOffest, int length) const;

    long Position() const;
    void SetPosition(long offset);
    void ResetStream();

    // Pooled copies (StreamBufferPool::GetBuffer); hand them back with RecycleBuffer.
    ByteArray ToArray() const;
    ByteArray ToArray(int start, int length) const;

    ByteArray& GetBuffer() { return mBuffer; }
    const ByteArray& GetBuffer() const { return mBuffer; }
    void ClearBuffer();
    void Dispose();

private:
    void CheckRange(int offset, int length, size_t limit) const;

    ByteArray mBuffer;
    std::unique_ptr<MemoryStream> mMemStream;
    std::unique_ptr<BinaryReader> mBinaryReader;
    std::unique_ptr<BinaryWriter> mBinaryWriter;
    bool canWrite = false;
    bool canRead = false;
};

}  // namespace Tovela
