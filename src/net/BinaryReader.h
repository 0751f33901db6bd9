// Reads little-endian primitives from a MemoryStream, the machine order of every device the
// client ships on. Big-endian wire values are read with these and swapped by the caller
// (ByteBuffer), which is why some of its reads stay little-endian: peers rely on that.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "net/MemoryStream.h"

namespace Tovela {

class BinaryReader {
public:
    explicit BinaryReader(MemoryStream& stream) : stream_(&stream) {}

    MemoryStream& BaseStream() const { return *stream_; }

    uint8_t ReadByte() { return Read<uint8_t>(); }
    int16_t ReadInt16() { return Read<int16_t>(); }
    uint16_t ReadUInt16() { return Read<uint16_t>(); }
    int32_t ReadInt32() { return Read<int32_t>(); }
    int64_t ReadInt64() { return Read<int64_t>(); }
    float ReadSingle() { return Read<float>(); }
    double ReadDouble() { return Read<double>(); }
    ByteArray ReadBytes(size_t count) {
        ByteArray out(count);
        size_t n = stream_->Read(out.data(), count);
        out.resize(n);
        return out;
    }

private:
    static_assert(std::endian::native == std::endian::little, "the wire helpers assume a little-endian machine");

    template <class T>
    T Read() {
        uint8_t raw[sizeof(T)];
        stream_->ReadExactly(raw, sizeof(T));
        T value;
        std::memcpy(&value, raw, sizeof(T));
        return value;
    }

    MemoryStream* stream_;
};

}  // namespace Tovela
