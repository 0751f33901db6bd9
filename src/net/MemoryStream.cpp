/*
 * Keeps a position and a logical length over an array reached through bytes_, whether the stream
 * owns it or not. In a growable stream the array may be longer than length_, so reads are bounded
 * by length_ and not by the array's size.
 */
#include "net/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace Tovela {

MemoryStream::MemoryStream() : bytes_(&own_) {}

// own_ is declared before length_, so the size is taken after the move, from the array that now
// holds the data.
MemoryStream::MemoryStream(ByteArray data)
    : own_(std::move(data)), bytes_(&own_), length_(own_.size()), writable_(false), growable_(false) {}

MemoryStream::MemoryStream(ByteArray& external, bool writable)
    : bytes_(&external), length_(external.size()), writable_(writable), growable_(false) {}

void MemoryStream::SetPosition(size_t position) {
    // A growable stream may be positioned past its end (the gap fills with zeros on write); a
    // fixed one may not, since nothing could ever be read or written there.
    if (!growable_ && position > length_) throw std::out_of_range("position is outside the stream");
    position_ = position;
}

size_t MemoryStream::Read(uint8_t* dst, size_t count) {
    if (position_ >= length_) return 0;
    size_t n = std::min(count, length_ - position_);
    std::memcpy(dst, bytes_->data() + position_, n);
    position_ += n;
    return n;
}

void MemoryStream::ReadExactly(uint8_t* dst, size_t count) {
    // The min keeps the subtraction from wrapping when the position lies past the end: length 10
    // and position 12 give 0 bytes left, not a huge number.
    if (count > length_ - std::min(position_, length_)) {
        position_ = length_;
        throw EndOfStreamError();
    }
    std::memcpy(dst, bytes_->data() + position_, count);
    position_ += count;
}

void MemoryStream::Write(const uint8_t* src, size_t count) {
    if (!writable_) throw std::logic_error("Stream does not support writing.");
    size_t end = position_ + count;
    if (end > length_) {
        if (!growable_) throw std::out_of_range("Memory stream is not expandable.");
        // At least doubling keeps many small writes cheap: an array of 8 that must hold 9 bytes
        // grows to 16, while length_ becomes 9.
        if (end > bytes_->size()) bytes_->resize(std::max(end, bytes_->size() * 2));
        if (position_ > length_) std::memset(bytes_->data() + length_, 0, position_ - length_);
        length_ = end;
    }
    if (count) std::memcpy(bytes_->data() + position_, src, count);
    position_ = end;
}

}  // namespace Tovela
