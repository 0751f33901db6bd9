/*
 * Pins the byte layout of ByteBuffer in both directions. A buffer made from bytes reads and one
 * made without them writes, and the mode holds until Close. Writing is big-endian throughout, but
 * shorts and longs are read little-endian, so these two do not survive a round trip. The composed
 * message therefore uses only types whose two directions agree.
 */
#include "net/ByteBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using Tovela::ByteArray;
using Tovela::ByteBuffer;

namespace {

// Each call gets a fresh buffer, so a case sees only the bytes of its own writes.
ByteArray Written(const std::function<void(ByteBuffer&)>& write) {
    ByteBuffer b;
    write(b);
    return b.ToBytes();
}

}  // namespace

TEST(ByteBuffer, WritesBigEndianWithoutPaddingOrLengths) {
    struct Case {
        const char* name;
        std::function<void(ByteBuffer&)> write;
        ByteArray bytes;
    };
    const Case cases[] = {
        {"int 1", [](ByteBuffer& b) { b.WriteInt(1); }, {0, 0, 0, 1}},
        {"int -2", [](ByteBuffer& b) { b.WriteInt(-2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"short 1", [](ByteBuffer& b) { b.WriteShort(1); }, {0, 1}},
        {"short -32767", [](ByteBuffer& b) { b.WriteShort(-32767); }, {0x80, 0x01}},
        {"long 1", [](ByteBuffer& b) { b.WriteLong(1); }, {0, 0, 0, 0, 0, 0, 0, 1}},
        {"float 1", [](ByteBuffer& b) { b.WriteFloat(1.0f); }, {0x3F, 0x80, 0, 0}},
        {"double 1", [](ByteBuffer& b) { b.WriteDouble(1.0); }, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"empty string", [](ByteBuffer& b) { b.WriteString(""); }, {}},
        {"utf-8 string", [](ByteBuffer& b) { b.WriteString("é中"); }, {0xC3, 0xA9, 0xE4, 0xB8, 0xAD}},
        {"bytes", [](ByteBuffer& b) { b.WriteBytes(ByteArray{9, 8}); }, {9, 8}},
        {"byte then int", [](ByteBuffer& b) { b.WriteByte(7); b.WriteInt(2); }, {7, 0, 0, 0, 2}},
    };
    for (const auto& c : cases) EXPECT_EQ(Written(c.write), c.bytes) << c.name;
}

TEST(ByteBuffer, ReadsShortAndLongLittleEndianAndTheRestBigEndian) {
    // The low byte comes first: 0 + 1 * 256 = 256. WriteShort(1) produces these same two bytes, so
    // a written 1 reads back as 256.
    EXPECT_EQ(ByteBuffer(ByteArray{0, 1}).ReadShort(), 256);
    // The result is unsigned: 65535, not -1.
    EXPECT_EQ(ByteBuffer(ByteArray{0xFF, 0xFF}).ReadShort(), 65535);
    // The last byte is the most significant one: 1 << 56.
    EXPECT_EQ(ByteBuffer(ByteArray{0, 0, 0, 0, 0, 0, 0, 1}).ReadLong(), 72057594037927936LL);
    EXPECT_EQ(ByteBuffer(ByteArray{0, 0, 0, 1}).ReadInt(), 1);
    EXPECT_EQ(ByteBuffer(ByteArray{0x3F, 0x80, 0, 0}).ReadFloat(), 1.0f);
    EXPECT_EQ(ByteBuffer(ByteArray{0xC0, 0, 0, 0, 0, 0, 0, 0}).ReadDouble(), -2.0);
}

TEST(ByteBuffer, ReadsBackAComposedMessage) {
    ByteBuffer w;
    w.WriteByte(200);
    w.WriteInt(std::numeric_limits<int32_t>::min());
    w.WriteFloat(-0.5f);
    w.WriteDouble(1e300);
    // A string carries no length, so it has to be the last field: ReadString takes whatever bytes
    // remain.
    w.WriteString("尾部 tail");
    ByteBuffer r(w.ToBytes());
    EXPECT_EQ(r.ReadByte(), 200);
    EXPECT_EQ(r.ReadInt(), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(r.ReadFloat(), -0.5f);
    EXPECT_EQ(r.ReadDouble(), 1e300);
    EXPECT_EQ(r.ReadString(), "尾部 tail");
    // At the end the rest is empty, not an error.
    EXPECT_EQ(r.ReadString(), "");
    EXPECT_TRUE(r.ReadBytes().empty());
}

TEST(ByteBuffer, ReadingPastTheEndThrowsEndOfStream) {
    ByteBuffer r(ByteArray{1, 2, 3});
    EXPECT_THROW(r.ReadInt(), Tovela::EndOfStreamError);
    // An empty array, unlike a null pointer, still makes a reading buffer, so the failure is the
    // end of the stream and not the wrong mode.
    ByteBuffer empty(ByteArray{});
    EXPECT_THROW(empty.ReadByte(), Tovela::EndOfStreamError);
    EXPECT_THROW(empty.ReadDouble(), Tovela::EndOfStreamError);
}

TEST(ByteBuffer, ModeIsFixedAtConstructionAndCloseEndsIt) {
    ByteBuffer fromNull(nullptr, 0);
    EXPECT_TRUE(fromNull.IsWriting());
    fromNull.WriteShort(3);
    EXPECT_EQ(fromNull.ToBytes(), (ByteArray{0, 3}));
    EXPECT_THROW(fromNull.ReadByte(), std::logic_error);

    const uint8_t raw[] = {5};
    ByteBuffer reader(raw, 1);
    EXPECT_FALSE(reader.IsWriting());
    EXPECT_THROW(reader.WriteByte(1), std::logic_error);
    // The refused write has not moved the read position.
    EXPECT_EQ(reader.ReadByte(), 5);

    fromNull.Close();
    EXPECT_TRUE(fromNull.IsClosed());
    EXPECT_THROW(fromNull.WriteInt(1), std::logic_error);
    EXPECT_THROW(fromNull.ToBytes(), std::logic_error);
}
