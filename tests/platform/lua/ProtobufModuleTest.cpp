// The "pb" module against descriptors built by protoc, and its bytes against those of the
// protobuf library itself (a dynamic message filled by the library's text-format parser).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/text_format.h>
#include <lua.hpp>

#include "platform/lua/LuaEnv.h"
#include "support/LuaEval.h"
#include "platform/lua/ProtobufModule.h"

using namespace Engine;
namespace gp = google::protobuf;

namespace {

// Reads the whole descriptor set in binary mode, so no byte is translated on the way in. A file
// that cannot be opened gives an empty string and no error here; SetUp is what turns that into a
// failure.
std::string Descriptors() {
    std::ifstream in(LUA_TEST_DESCRIPTORS, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What the protobuf library writes for a message given in text format.
std::string LibraryBytes(const std::string& type, const std::string& text) {
    // The pool and the factory below are static, so the descriptors are built once and serve every
    // later call. The factory refers to the pool and is constructed after it, so at exit it is
    // also destroyed first.
    static gp::DescriptorPool pool;
    static bool built = false;
    if (!built) {
        gp::FileDescriptorSet set;
        EXPECT_TRUE(set.ParseFromString(Descriptors()));
        // BuildFile returns null when a file imports one the pool does not hold yet, so the set
        // has to list imports before the files that use them.
        for (auto& f : set.file()) EXPECT_NE(pool.BuildFile(f), nullptr);
        built = true;
    }
    static gp::DynamicMessageFactory factory(&pool);
    // The pool looks types up by full name without a leading dot, so callers strip it first. New()
    // hands over ownership, which the unique_ptr takes; the prototype itself stays with the
    // factory.
    std::unique_ptr<gp::Message> msg(factory.GetPrototype(pool.FindMessageTypeByName(type))->New());
    EXPECT_TRUE(gp::TextFormat::ParseFromString(text, msg.get())) << text;
    std::string out;
    gp::io::StringOutputStream stream(&out);
    gp::io::CodedOutputStream coded(&stream);
    // Map entries have no fixed order in ordinary serialization. Deterministic mode sorts them by
    // key, so stats comes out as draws, losses, wins and by_id as -2 before 5, and the Lua encoder
    // has to write the same order to match.
    coded.SetSerializationDeterministic(true);
    msg->SerializeToCodedStream(&coded);
    return out;
}

// Gives each test its own Lua state, with the module in the global pb and the raw descriptor bytes
// in the global descriptors. The types are already loaded when a test body starts.
class ProtobufModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration has to come before the require on the next line, which finds the module
        // under this name.
        env.AddBuildin("pb", ProtobufModule::Open);
        ASSERT_TRUE(env.DoString("pb = require('pb')").ok);
        lua_State* L = env.L();
        std::string d = Descriptors();
        ASSERT_FALSE(d.empty());
        // Pushed with an explicit length because a serialized descriptor set is binary and may
        // hold NUL bytes. The global stays set so that a test can load the same bytes a second
        // time.
        lua_pushlstring(L, d.data(), d.size());
        lua_setglobal(L, "descriptors");
        ASSERT_EQ(Run("return tostring(pb.load(descriptors))"), "true");
    }
    std::string Run(const std::string& code) { return Tovela::Testing::RunLua(env, code); }
    LuaEnv env;
};

// Each case states one message twice, as a Lua table and as protobuf text, and the two encodings
// must agree byte for byte. The values sit on edges: chips is 2^53 + 1, which a double would round
// to 9007199254740992, and big = -1 must become the unsigned 18446744073709551615. Enums are given
// both by name and by number.
TEST_F(ProtobufModuleTest, EncodesTheSameBytesAsTheLibrary) {
    struct Case {
        const char* type;
        const char* lua;
        const char* text;
    } cases[] = {
        {"game.Card", "{suit = 'SPADES', rank = 12}", "suit: SPADES rank: 12"},
        {"game.Card", "{suit = 1, rank = -3}", "suit: HEARTS rank: -3"},
        {".game.Player",
         "{name = 'ann', chips = 9007199254740993, big = -1, hand = {{suit = 'HEARTS', rank = 1}, {rank = 2}},"
         " stats = {wins = 3, losses = 4, draws = 0}, blob = '\\0\\1\\255', ratio = 0.5, vip = true, seat = 0,"
         " favourite = {rank = 7}, delta = -5, scores = {1, -2, 300}, note = 'n',"
         " by_id = {[5] = {rank = 1}, [-2] = {suit = 'SPADES'}}}",
         "name: 'ann' chips: 9007199254740993 big: 18446744073709551615 hand { suit: HEARTS rank: 1 } hand { rank: 2 }"
         " stats { key: 'wins' value: 3 } stats { key: 'losses' value: 4 } stats { key: 'draws' value: 0 }"
         " blob: '\\000\\001\\377' ratio: 0.5 vip: true seat: 0 favourite { rank: 7 } delta: -5 scores: [1, -2, 300]"
         " note: 'n' by_id { key: 5 value { rank: 1 } } by_id { key: -2 value { suit: SPADES } }"},
        {"lobby.Table", "{id = 4, players = {{name = 'a', code = 9}}, title = 'open'}",
         "id: 4 players { name: 'a' code: 9 } title: 'open'"},
    };
    for (auto& c : cases) {
        lua_State* L = env.L();
        std::string code = std::string("return pb.encode('") + c.type + "', " + c.lua + ")";
        auto r = env.DoString(code, "t", true);
        // An assertion rather than an expectation, since values[0] is read next and exists only if
        // the chunk ran.
        ASSERT_TRUE(r.ok) << r.message;
        r.values[0].Push(L);
        size_t len = 0;
        // The length comes from Lua because encoded bytes can contain NUL. They are copied into
        // got before the pop, after which Lua may collect the string.
        const char* s = lua_tolstring(L, -1, &len);
        std::string got(s, len);
        lua_pop(L, 1);
        // The module takes '.game.Player' as well as 'game.Player', but the library's pool knows
        // only the second form.
        std::string type = c.type[0] == '.' ? c.type + 1 : c.type;
        EXPECT_EQ(got, LibraryBytes(type, c.text)) << c.lua;
    }
}

TEST_F(ProtobufModuleTest, DecodeGivesTablesThatEncodeBackToTheSameBytes) {
    // Absent note and favourite decode to nil, while absent vip, ratio and scores give false, 0.0
    // and an empty table. The two nil values pass through tostring at once, because a hole in
    // parts would stop ipairs early and break the concat. The unsigned field big comes back as the
    // signed -2 that went in.
    EXPECT_EQ(Run(R"(
        local bytes = pb.encode('game.Player', {name = 'bo', chips = -7, hand = {{suit = 'SPADES', rank = 3}},
                                                stats = {x = 1}, seat = 2, code = 11, big = -2})
        local p = pb.decode('game.Player', bytes)
        local parts = {p.name, math.type(p.chips), p.chips, p.hand[1].suit, p.hand[1].rank, p.stats.x, p.seat,
                       p.code, tostring(p.note), tostring(p.favourite), p.vip, p.ratio, #p.scores, p.big}
        for i, v in ipairs(parts) do parts[i] = tostring(v) end
        return table.concat(parts, ' ') .. ' ' .. tostring(pb.encode('game.Player', p) == bytes))"),
              "bo integer -7 SPADES 3 1 2 11 nil nil false 0.0 0 -2 true");
    // proto2: an absent optional is absent, not its default.
    EXPECT_EQ(Run("local t = pb.decode('lobby.Table', pb.encode('lobby.Table', {id = 1})); return tostring(t.title)"), "nil");
    // The lookup works both ways: the name SPADES gives 2, the number 1 gives HEARTS, and an
    // unknown name gives nil instead of an error.
    EXPECT_EQ(Run("return pb.enum('game.Suit', 'SPADES') .. pb.enum('.game.Suit', 1) .. tostring(pb.enum('game.Suit', 'X'))"),
              "2HEARTSnil");
    // Names are read by their length: one with a NUL byte names no field, enum value or type.
    EXPECT_EQ(Run("return #pb.encode('game.Card', {['rank\\0x'] = 5}) .. tostring(pb.enum('game.Suit', 'SPADES\\0x'))"),
              "0nil");
    // A table key that names no field is skipped, but an enum value that names nothing raises an
    // error, hence the pcall.
    EXPECT_EQ(Run("local ok, e = pcall(pb.encode, 'game.Card', {suit = 'SPADES\\0x'}); return tostring(ok)"), "false");
    // Empty bytes are a valid game.Card, as the zero-length encoding above shows, so the nil can
    // only come from the name.
    EXPECT_EQ(Run("return tostring(pb.decode('game.Card\\0x', ''))"), "nil");
}

// Failures are reported in two ways: decode returns nil and a message, while encode raises a Lua
// error. That is why there are two case tables with a loop for each. In the second decode case,
// byte 10 opens field 1 as length-delimited and byte 100 promises 100 bytes, but only three
// follow.
TEST_F(ProtobufModuleTest, BadInputIsAMessageNeverACrash) {
    // Bytes that are not the type, unknown types, missing required fields: nil and a message.
    struct Case {
        const char* code;
        const char* message;
    } decodes[] = {
        {"pb.decode('game.Card', '\\255\\255\\255')", "not a valid game.Card"},
        {"pb.decode('game.Player', '\\10\\100abc')", "not a valid game.Player"},
        {"pb.decode('game.Nope', '')", "unknown message type 'game.Nope'"},
        {"pb.decode('lobby.Table', '')", "missing required fields: id"},
        {"pb.decode('game.Card', {})", "expects bytes"},
    };
    for (auto& c : decodes) {
        // The expected text goes into long brackets because some messages contain single quotes.
        // The final true makes find a plain search, so dots are not read as pattern characters.
        EXPECT_EQ(Run(std::string("local v, e = ") + c.code + "; return tostring(v) .. '|' .. tostring(e:find([[" + c.message +
                      "]], 1, true) ~= nil)"),
                  "nil|true")
            << c.code;
    }
    struct Raise {
        const char* code;
        const char* message;
    } encodes[] = {
        {"pb.encode('game.Card', {rank = 'high'})", "field 'game.Card.rank' expects an integer, got string"},
        {"pb.encode('game.Card', {rank = 2^40})", "expects an integer"},
        {"pb.encode('game.Card', {suit = 'CLUBS'})", "'CLUBS' is not a value of game.Suit"},
        {"pb.encode('game.Player', {hand = 5})", "expects a table (array)"},
        {"pb.encode('game.Zip', {})", "unknown message type 'game.Zip'"},
        {"pb.encode('game.Card', 5)", "expected a table"},
    };
    for (auto& c : encodes) {
        auto r = env.DoString(c.code);
        ASSERT_FALSE(r.ok) << c.code;
        // Matches a part of the message only, so a source position that Lua puts in front does no
        // harm.
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
    EXPECT_EQ(Run("local ok, e = pb.load('not a descriptor set \\255'); return tostring(ok) .. ' ' .. e"),
              "false pb.load: the bytes are not a descriptor set");
    // Loading the same set again is harmless.
    EXPECT_EQ(Run("return tostring(pb.load(descriptors))"), "true");
}

}  // namespace
