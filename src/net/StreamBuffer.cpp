/*
 * Bounds-checked copies into and out of one byte array, plus a stream, reader and writer built
 * over it on demand. Both the reader and the writer sit on the same stream, so they share one
 * position. Permission flags gate the three accessors only; the copy methods ignore them. Dispose
 * drops the stream objects and the storage together, and references obtained earlier dangle from
 * then on.
 */
#include "net/StreamBuffer.h"

#include <cstring>
#include <stdexcept>

#include "net/StreamBufferPool.h"

namespace Tovela {

StreamBuffer::StreamBuffer(int bufferSize, bool canWrite_, bool canRead_) {
    if (bufferSize <= 0) throw std::invalid_argument("expectedSize must > 0!");
    // Filled before SetOperate, which refuses an empty buffer when writing is off.
    mBuffer.assign(static_cast<size_t>(bufferSize), 0);
    SetOperate(canWrite_, canRead_);
}

void StreamBuffer::SetOperate(bool canWrite_, bool canRead_) {
    // Thrown before either flag changes, so a refused call keeps the old permissions. The
    // constructor rules out size 0, but a buffer after Dispose is empty.
    if (!canWrite_ && mBuffer.empty()) throw std::logic_error("bufferSize must > 0 when can not write");
    canWrite = canWrite_;
    canRead = canRead_;
}

MemoryStream& StreamBuffer::memStream() {
    if (!canWrite && !canRead) throw std::logic_error("The stream buffer can not read and can not write!");
    if (!mMemStream) mMemStream = std::make_unique<MemoryStream>(mBuffer, true);
    return *mMemStream;
}

BinaryReader& StreamBuffer::binaryReader() {
    if (!canRead) throw std::logic_error("The stream buffer can not read!");
    if (!mBinaryReader) mBinaryReader = std::make_unique<BinaryReader>(memStream());
    return *mBinaryReader;
}

BinaryWriter& StreamBuffer::binaryWriter() {
    if (!canWrite) throw std::logic_error("The stream buffer can not write!");
    if (!mBinaryWriter) mBinaryWriter = std::make_unique<BinaryWriter>(memStream());
    return *mBinaryWriter;
}

void StreamBuffer::CheckRange(int offset, int length, size_t limit) const {
    // Signs are tested first because the casts would turn negatives into huge values. Adding as
    // size_t avoids int overflow. With limit 10, offset 8 and length 2 pass, length 3 throws, and
    // offset 10 with length 0 passes.
    if (offset < 0 || length < 0 || static_cast<size_t>(offset) + static_cast<size_t>(length) > limit)
        throw std::out_of_range("Offset and length were out of bounds for the array");
}

// Only the destination range can be checked here; the caller must guarantee that `src` holds
// srcOffset + length bytes.
void StreamBuffer::CopyFrom(const uint8_t* src, int srcOffset, int dstOffest, int length) {
    if (srcOffset < 0) throw std::out_of_range("Offset and length were out of bounds for the array");
    CheckRange(dstOffest, length, mBuffer.size());
    if (length) std::memcpy(mBuffer.data() + dstOffest, src + srcOffset, static_cast<size_t>(length));
}

void StreamBuffer::CopyFrom(const ByteArray& src, int srcOffset, int dstOffest, int length) {
    CheckRange(srcOffset, length, src.size());
    CopyFrom(src.data(), srcOffset, dstOffest, length);
}

void StreamBuffer::CopyTo(uint8_t* dst, int srcOffset, int dstOffest, int length) const {
    if (dstOffest < 0) throw std::out_of_range("Offset and length were out of bounds for the array");
    CheckRange(srcOffset, length, mBuffer.size());
    if (length) std::memcpy(dst + dstOffest, mBuffer.data() + srcOffset, static_cast<size_t>(length));
}

void StreamBuffer::CopyTo(ByteArray& dst, int srcOffset, int dstOffest, int length) const {
    // Checks the destination array; the pointer overload then checks this buffer's own range.
    CheckRange(dstOffest, length, dst.size());
    CopyTo(dst.data(), srcOffset, dstOffest, length);
}

long StreamBuffer::Position() const {
    if (!mMemStream) throw std::logic_error("The stream buffer has no stream yet");
    return static_cast<long>(mMemStream->Position());
}

void StreamBuffer::SetPosition(long offset) {
    if (!mMemStream) throw std::logic_error("The stream buffer has no stream yet");
    if (offset < 0) throw std::out_of_range("position is outside the stream");
    mMemStream->SetPosition(static_cast<size_t>(offset));
}

void StreamBuffer::ResetStream() {
    // Creates the stream without consulting the permissions, unlike memStream.
    if (!mMemStream) mMemStream = std::make_unique<MemoryStream>(mBuffer, true);
    mMemStream->SetPosition(0);
}

ByteArray StreamBuffer::ToArray() const { return ToArray(0, size()); }

ByteArray StreamBuffer::ToArray(int start, int length) const {
    // The size check comes first so a negative length reports the pool's own message.
    ByteArray out = StreamBufferPool::GetBuffer(length);
    if (start < 0 || static_cast<size_t>(start) + static_cast<size_t>(length) > mBuffer.size()) {
        // The array was already taken from the pool, so it goes back before the throw.
        StreamBufferPool::RecycleBuffer(std::move(out));
        throw std::out_of_range("Offset and length were out of bounds for the array");
    }
    std::memcpy(out.data(), mBuffer.data() + start, static_cast<size_t>(length));
    return out;
}

void StreamBuffer::ClearBuffer() {
    if (!mBuffer.empty()) std::memset(mBuffer.data(), 0, mBuffer.size());
}

void StreamBuffer::Dispose() {
    // Reader and writer go first, since they were built over the stream.
    mBinaryReader.reset();
    mBinaryWriter.reset();
    mMemStream.reset();
    // Swapping with a temporary releases the storage, which clear() would keep as capacity; size()
    // is 0 afterwards.
    ByteArray().swap(mBuffer);
}

}  // namespace Tovela
