// Builds and parses game-server messages for the scripts, and copies each outgoing TCP message.
//
// A buffer is either a writer (constructed empty) that grows as values are appended, or a reader
// over given bytes; the mode never changes. Integers and floats are written big-endian. Two
// reads are little-endian, `ReadShort` and `ReadLong`: the servers and scripts in the field were
// written against exactly these byte orders, so they stay.
//
// Strings and byte arrays carry no length on the wire: `ReadString` and `ReadBytes` take the
// rest of the buffer. Strings are byte strings (UTF-8 by convention) and pass through unchanged.
//
// Not thread-safe. Misuse (writing to a reader, reading from a writer, any use after `Close`)
// and reading past the end throw; the binding layer turns that into a script error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/BinaryReader.h"
#include "net/BinaryWriter.h"
#include "net/ByteArray.h"
#include "net/MemoryStream.h"

namespace Tovela {

class ByteBuffer {
public:
    // Writing mode, empty.
    ByteBuffer();
    // Reading mode over `data` from position 0.
    explicit ByteBuffer(ByteArray data);
    // Reading mode over a copy of `data`; a null `data` gives writing mode.
    ByteBuffer(const uint8_t* data, size_t size);

    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    bool IsWriting() const { return writer != nullptr; }
    bool IsClosed() const { return stream == nullptr; }

    void WriteByte(uint8_t v);
    void WriteShort(int16_t v);
    void WriteInt(int32_t v);
    void WriteLong(int64_t v);
    void WriteFloat(float v);
    void WriteDouble(double v);
    void WriteString(const std::string& v);
    void WriteBytes(const ByteArray& v);
    void WriteBytes(const uint8_t* data, size_t size);

    uint8_t ReadByte();
    uint16_t ReadShort();
    int32_t ReadInt();
    int64_t ReadLong();
    float ReadFloat();
    double ReadDouble();
    std::string ReadString();
    ByteArray ReadBytes();

    // A copy of every byte of the stream (what was written, or the data being read).
    ByteArray ToBytes();
    void Flush();
    void Close();

    std::unique_ptr<MemoryStream> stream;
    std::unique_ptr<BinaryWriter> writer;
    std::unique_ptr<BinaryReader> reader;

private:
    BinaryWriter& Writer();
    BinaryReader& Reader();
};

}  // namespace Tovela
