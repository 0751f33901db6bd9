/*
 * Tests the fixed-size buffer whose reader and writer work on one byte array and share one
 * position. Read and write permission are checked when a reader, writer or stream is asked for,
 * not when the buffer is built, and can be changed between uses. The copy methods take explicit
 * offsets and refuse ranges that leave the buffer.
 */
#include "net/StreamBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "net/StreamBufferPool.h"

using Tovela::ByteArray;
using Tovela::StreamBuffer;

namespace {

// Returns an empty string when nothing was thrown, so a missing exception fails the comparison
// with the expected message.
std::string ErrorOf(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace

TEST(StreamBuffer, RefusesBadSizesAndMissingPermissionsWithTheirMessages) {
    EXPECT_EQ(ErrorOf([] { StreamBuffer(0, true, true); }), "expectedSize must > 0!");
    EXPECT_EQ(ErrorOf([] { StreamBuffer(-3, true, true); }), "expectedSize must > 0!");

    // The flags are write first, then read. A buffer with neither can be built; only access to its
    // stream fails.
    StreamBuffer neither(4, false, false);
    EXPECT_EQ(ErrorOf([&] { neither.memStream(); }), "The stream buffer can not read and can not write!");
    StreamBuffer writeOnly(4, true, false);
    EXPECT_EQ(ErrorOf([&] { writeOnly.binaryReader(); }), "The stream buffer can not read!");
    StreamBuffer readOnly(4, false, true);
    EXPECT_EQ(ErrorOf([&] { readOnly.binaryWriter(); }), "The stream buffer can not write!");

    StreamBuffer disposed(4, true, true);
    disposed.Dispose();
    EXPECT_EQ(disposed.size(), 0);
    // Dispose leaves a size of 0, and write permission cannot be withdrawn from a buffer without
    // bytes.
    EXPECT_EQ(ErrorOf([&] { disposed.SetOperate(false, true); }), "bufferSize must > 0 when can not write");
}

TEST(StreamBuffer, WriterAndReaderWorkOnTheFixedBufferItself) {
    StreamBuffer sb(6, true, true);
    sb.binaryWriter().Write(int32_t(0x01020304));
    EXPECT_EQ(sb.Position(), 4);
    // Integers are stored little-endian, lowest byte first. The next write would need 4 + 4 = 8
    // bytes in a buffer of 6.
    EXPECT_EQ(sb.GetBuffer(), (ByteArray{4, 3, 2, 1, 0, 0}));
    // Fixed capacity: a write that does not fit fails instead of growing.
    EXPECT_THROW(sb.binaryWriter().Write(int32_t(5)), std::out_of_range);

    // Writing left the shared position at 4, so it has to go back before the same bytes can be
    // read.
    sb.SetPosition(0);
    EXPECT_EQ(sb.binaryReader().ReadInt32(), 0x01020304);
    sb.ResetStream();
    EXPECT_EQ(sb.Position(), 0);

    // Permissions change per use; the reader made earlier is kept but guarded.
    sb.SetOperate(true, false);
    EXPECT_THROW(sb.binaryReader(), std::logic_error);
    sb.SetOperate(true, true);
    EXPECT_EQ(sb.binaryReader().ReadByte(), 4);
}

TEST(StreamBuffer, CopiesInAndOutWithBoundsChecked) {
    StreamBuffer sb(5, true, true);
    // The arguments are source offset, buffer offset and count: 8, 7, 6 land at indexes 2 to 4.
    sb.CopyFrom(ByteArray{9, 8, 7, 6}, 1, 2, 3);
    EXPECT_EQ(sb.GetBuffer(), (ByteArray{0, 0, 8, 7, 6}));
    ByteArray out(4, 0xEE);
    // Here the buffer offset comes first: two bytes from index 2 go to index 1 of out.
    sb.CopyTo(out, 2, 1, 2);
    EXPECT_EQ(out, (ByteArray{0xEE, 8, 7, 0xEE}));
    // The range would end at 4 + 2 = 6, beyond the 5 bytes of the buffer.
    EXPECT_THROW(sb.CopyFrom(ByteArray{1, 2}, 0, 4, 2), std::out_of_range);
    EXPECT_THROW(sb.CopyTo(out, 4, 0, 2), std::out_of_range);

    ByteArray part = sb.ToArray(2, 2);
    EXPECT_EQ(part, (ByteArray{8, 7}));
    EXPECT_EQ(sb.ToArray(), sb.GetBuffer());
    EXPECT_EQ(ErrorOf([&] { sb.ToArray(0, -1); }), "expectedSize must > 0!");
    EXPECT_THROW(sb.ToArray(4, 2), std::out_of_range);

    sb.ClearBuffer();
    EXPECT_EQ(sb.GetBuffer(), ByteArray(5, 0));
}
