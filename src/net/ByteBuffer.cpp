/*
 * Packs values into a memory stream or unpacks them from one. Construction fixes the direction: a
 * buffer gets either a writer or a reader, and asking for the other one, or for either after
 * Close, throws. Multi-byte numbers are swapped to big-endian before the little-endian writer;
 * reads swap back except in ReadShort and ReadLong.
 */
#include "net/ByteBuffer.h"

#include <bit>
#include <stdexcept>

namespace Tovela {

namespace {

int16_t Swap(int16_t v) { return static_cast<int16_t>(__builtin_bswap16(static_cast<uint16_t>(v))); }
int32_t Swap(int32_t v) { return static_cast<int32_t>(__builtin_bswap32(static_cast<uint32_t>(v))); }
int64_t Swap(int64_t v) { return static_cast<int64_t>(__builtin_bswap64(static_cast<uint64_t>(v))); }

}  // namespace

ByteBuffer::ByteBuffer() : stream(std::make_unique<MemoryStream>()), writer(std::make_unique<BinaryWriter>(*stream)) {}

ByteBuffer::ByteBuffer(ByteArray data)
    : stream(std::make_unique<MemoryStream>(std::move(data))), reader(std::make_unique<BinaryReader>(*stream)) {}

// A null pointer gives an empty buffer for writing, whatever the size; other data is copied for
// reading, even at size 0.
ByteBuffer::ByteBuffer(const uint8_t* data, size_t size) {
    if (data == nullptr) {
        stream = std::make_unique<MemoryStream>();
        writer = std::make_unique<BinaryWriter>(*stream);
        return;
    }
    stream = std::make_unique<MemoryStream>(ByteArray(data, data + size));
    reader = std::make_unique<BinaryReader>(*stream);
}

BinaryWriter& ByteBuffer::Writer() {
    if (!stream) throw std::logic_error("ByteBuffer is closed");
    if (!writer) throw std::logic_error("ByteBuffer was made for reading and cannot be written");
    return *writer;
}

BinaryReader& ByteBuffer::Reader() {
    if (!stream) throw std::logic_error("ByteBuffer is closed");
    if (!reader) throw std::logic_error("ByteBuffer was made for writing and cannot be read");
    return *reader;
}

void ByteBuffer::WriteByte(uint8_t v) { Writer().Write(v); }
void ByteBuffer::WriteShort(int16_t v) { Writer().Write(Swap(v)); }
void ByteBuffer::WriteInt(int32_t v) { Writer().Write(Swap(v)); }
void ByteBuffer::WriteLong(int64_t v) { Writer().Write(Swap(v)); }
// The swap works on the integer bits, not on a float value: 1.0f is 0x3F800000 and goes out as 3F
// 80 00 00.
void ByteBuffer::WriteFloat(float v) { Writer().Write(Swap(std::bit_cast<int32_t>(v))); }
void ByteBuffer::WriteDouble(double v) { Writer().Write(Swap(std::bit_cast<int64_t>(v))); }

// No length goes in front and ReadString takes everything left, so a string followed by other
// fields needs its length written by the caller.
void ByteBuffer::WriteString(const std::string& v) {
    Writer().Write(reinterpret_cast<const uint8_t*>(v.data()), v.size());
}

void ByteBuffer::WriteBytes(const ByteArray& v) { Writer().Write(v.data(), v.size()); }
void ByteBuffer::WriteBytes(const uint8_t* data, size_t size) { Writer().Write(data, size); }

uint8_t ByteBuffer::ReadByte() { return Reader().ReadByte(); }
// Peers rely on this little-endian read, so it does not mirror WriteShort: the bytes 00 01 from
// WriteShort(1) read as 256.
uint16_t ByteBuffer::ReadShort() { return Reader().ReadUInt16(); }
int32_t ByteBuffer::ReadInt() { return Swap(Reader().ReadInt32()); }
int64_t ByteBuffer::ReadLong() { return Reader().ReadInt64(); }
float ByteBuffer::ReadFloat() { return std::bit_cast<float>(Swap(Reader().ReadInt32())); }
double ByteBuffer::ReadDouble() { return std::bit_cast<double>(Swap(Reader().ReadInt64())); }

std::string ByteBuffer::ReadString() {
    ByteArray rest = ReadBytes();
    return std::string(rest.begin(), rest.end());
}

ByteArray ByteBuffer::ReadBytes() {
    auto& r = Reader();
    size_t pos = stream->Position();
    size_t len = stream->Length();
    // At or past the end this asks for 0 bytes; the unsigned subtraction alone would wrap past the
    // end.
    return r.ReadBytes(pos < len ? len - pos : 0);
}

ByteArray ByteBuffer::ToBytes() {
    if (!stream) throw std::logic_error("ByteBuffer is closed");
    if (writer) writer->Flush();
    return stream->ToArray();
}

void ByteBuffer::Flush() {
    if (writer) writer->Flush();
}

void ByteBuffer::Close() {
    if (writer) writer->Flush();
    // Writer and reader hold bare pointers to the stream, so they go before it.
    writer.reset();
    reader.reset();
    stream.reset();
}

}  // namespace Tovela
