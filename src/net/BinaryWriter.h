// Writes little-endian primitives to a MemoryStream; the counterpart of BinaryReader.
#pragma once

#include <cstdint>
#include <cstring>

#include "net/MemoryStream.h"

namespace Tovela {

class BinaryWriter {
public:
    explicit BinaryWriter(MemoryStream& stream) : stream_(&stream) {}

    MemoryStream& BaseStream() const { return *stream_; }

    void Write(uint8_t v) { Put(v); }
    void Write(int16_t v) { Put(v); }
    void Write(uint16_t v) { Put(v); }
    void Write(int32_t v) { Put(v); }
    void Write(int64_t v) { Put(v); }
    void Write(float v) { Put(v); }
    void Write(double v) { Put(v); }
    void Write(const uint8_t* bytes, size_t count) { stream_->Write(bytes, count); }
    // Nothing is buffered between the writer and its stream; kept so callers read like the
    // protocol code they were written from.
    void Flush() {}

private:
    template <class T>
    void Put(T v) {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &v, sizeof(T));
        stream_->Write(raw, sizeof(T));
    }

    MemoryStream* stream_;
};

}  // namespace Tovela
