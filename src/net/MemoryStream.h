// A seekable stream over bytes in memory: growable over its own storage, or fixed over a caller's
// array (the stream buffers of the socket threads) or over given data (a reader).
//
// Not thread-safe; one thread uses a stream at a time. Reads past the end and writes past the
// end of a fixed stream throw, with the messages of the readers and writers built on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "net/ByteArray.h"

namespace Tovela {

// Raised when a read needs more bytes than the stream holds after its position.
class EndOfStreamError : public std::runtime_error {
public:
    EndOfStreamError() : std::runtime_error("Unable to read beyond the end of the stream.") {}
};

class MemoryStream {
public:
    // Growable and writable, empty.
    MemoryStream();
    // Fixed and read-only over `data`.
    explicit MemoryStream(ByteArray data);
    // Fixed over `external` (which must outlive the stream and keep its size).
    MemoryStream(ByteArray& external, bool writable);

    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    size_t Length() const { return length_; }
    size_t Position() const { return position_; }
    void SetPosition(size_t position);
    bool CanWrite() const { return writable_; }

    // Copies up to `count` bytes; returns how many were copied (0 at the end).
    size_t Read(uint8_t* dst, size_t count);
    // Reads exactly `count` bytes or throws EndOfStreamError.
    void ReadExactly(uint8_t* dst, size_t count);
    void Write(const uint8_t* src, size_t count);

    // The bytes from 0 to Length(); for a fixed stream over an array, that array.
    const uint8_t* Data() const { return bytes_->data(); }
    ByteArray ToArray() const { return ByteArray(Data(), Data() + length_); }

private:
    ByteArray own_;
    ByteArray* bytes_;
    size_t length_ = 0;
    size_t position_ = 0;
    bool writable_ = true;
    bool growable_ = true;
};

}  // namespace Tovela
