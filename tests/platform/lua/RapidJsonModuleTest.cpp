// The "rapidjson" module, driven from Lua as scripts use it.
#include <gtest/gtest.h>

#include "platform/lua/LuaEnv.h"
#include "support/LuaEval.h"
#include "platform/lua/RapidJsonModule.h"

#include <lua.hpp>

using namespace Engine;

namespace {

// Each test gets a fresh Lua state with the module in the global json, the name that the snippets
// below use.
class RapidJsonModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        env.AddBuildin("rapidjson", RapidJsonModule::Open);
        ASSERT_TRUE(env.DoString("json = require('rapidjson')").ok);
    }
    std::string Run(const std::string& code) { return Tovela::Testing::RunLua(env, code); }
    LuaEnv env;
};

// Integers and floats keep their kind in the text, so 2.0 does not shrink to 2. A plain empty
// table becomes an object, and json.array() is the way to ask for []. json.null holds a place in a
// list where nil would leave a hole.
TEST_F(RapidJsonModuleTest, EncodesLuaValues) {
    struct Case {
        const char* lua;
        const char* json;
    } cases[] = {
        {"1", "1"},
        {"-9007199254740993", "-9007199254740993"},  // beyond double precision: still exact
        {"1.5", "1.5"},
        {"2.0", "2.0"},
        {"true", "true"},
        {"nil", "null"},
        {"json.null", "null"},
        {"'a\"b\\\\c\\n'", "\"a\\\"b\\\\c\\n\""},
        {"'a\\0b'", "\"a\\u0000b\""},
        {"{1, 2, 3}", "[1,2,3]"},
        {"{}", "{}"},
        {"json.array()", "[]"},
        {"json.object({})", "{}"},
        {"{a = {b = {}}}", "{\"a\":{\"b\":{}}}"},
        {"{[1] = 'x', [3] = 'y'}", ""},  // sparse: an object with number keys (order varies)
        {"{1, 2, json.null, 4}", "[1,2,null,4]"},
    };
    for (auto& c : cases) {
        std::string got = Run(std::string("return json.encode(") + c.lua + ")");
        // An empty expectation marks output whose key order is not fixed. Such a case only has to
        // encode here, and its text is checked after the loop against both possible orders.
        if (*c.json) {
            EXPECT_EQ(got, c.json) << c.lua;
        }
    }
    std::string sparse = Run("return json.encode({[1] = 'x', [3] = 'y'})");
    EXPECT_TRUE(sparse == "{\"1\":\"x\",\"3\":\"y\"}" || sparse == "{\"3\":\"y\",\"1\":\"x\"}") << sparse;
}

TEST_F(RapidJsonModuleTest, EncodeOptions) {
    // Sorting has to reach nested objects too, so c holds y before z.
    EXPECT_EQ(Run("return json.encode({b = 1, a = 2, c = {z = 1, y = 2}}, {sort_keys = true})"),
              "{\"a\":2,\"b\":1,\"c\":{\"y\":2,\"z\":1}}");
    EXPECT_EQ(Run("return json.encode({list = {}}, {empty_table_as_array = true})"), "{\"list\":[]}");
    EXPECT_EQ(Run("return json.encode({a = {1}}, {pretty = true})"), "{\n    \"a\": [\n        1\n    ]\n}");
}

TEST_F(RapidJsonModuleTest, DecodesIntoTablesKeepingIntegersAndShapes) {
    // The spelling decides the number type: 3 is an integer and 3.0 a float. The value of big is
    // 2^63 - 1, the largest Lua integer, and must come through without rounding.
    EXPECT_EQ(Run("local v = json.decode('{\"n\": 3, \"f\": 3.0, \"big\": 9223372036854775807}');"
                  "return math.type(v.n) .. ' ' .. math.type(v.f) .. ' ' .. v.big"),
              "integer float 9223372036854775807");
    // A null becomes the json.null value, so the list keeps its length of 3. The escaped NUL
    // counts as one character of the three in the last string.
    EXPECT_EQ(Run("local v = json.decode('[1, null, \"a\\\\u0000b\"]'); return #v .. ' ' .. tostring(v[2] == json.null) .. ' ' .. #v[3]"),
              "3 true 3");
    // Empty containers remember their shape.
    EXPECT_EQ(Run("return json.encode(json.decode('{\"a\": [], \"b\": {}}'), {sort_keys = true})"), "{\"a\":[],\"b\":{}}");
    // 2^64 - 1 does not fit a signed 64-bit integer, so it falls back to a float.
    EXPECT_EQ(Run("return math.type(json.decode('18446744073709551615'))"), "float");
    // The pair d83d, de00 has to be joined into the single code point U+1F600 and written as four
    // UTF-8 bytes, not as two separate halves.
    EXPECT_EQ(Run("return json.decode('\"\\\\u00e9\\\\ud83d\\\\ude00\"')"), "\xC3\xA9\xF0\x9F\x98\x80");
}

TEST_F(RapidJsonModuleTest, DecodeOfBadTextGivesNilAndMessage) {
    // The last numbers are well formed but beyond the largest double, about 1.8e308, and must be
    // refused rather than turned into infinity.
    const char* bad[] = {"", "{", "[1,]", "{\"a\" 1}", "nul", "1 2", "\"\\x\"", "[1e400]", "2e308", "-3e308", "{1: 2}"};
    for (const char* text : bad) {
        lua_State* L = env.L();
        lua_getglobal(L, "json");
        lua_getfield(L, -1, "decode");
        lua_pushstring(L, text);
        // The call goes through the C API, so the text needs no Lua quoting. It consumes the
        // function and its argument and leaves two results above the json table, which is why
        // three values are popped.
        ASSERT_EQ(lua_pcall(L, 1, 2, 0), LUA_OK) << text;
        EXPECT_TRUE(lua_isnil(L, -2)) << text;
        EXPECT_TRUE(lua_isstring(L, -1)) << text;
        lua_pop(L, 3);
    }
    // The whole string counts, by its length: bytes after the value are an error, NUL included.
    struct Trailing {
        // Built with explicit lengths, since a plain literal would end at its first NUL.
        std::string text;
        const char* message;
    } trailing[] = {
        {std::string("123\0", 4), "must not be followed by other values. at offset 3"},
        {std::string("{} \0 ", 5), "at offset 3"},
        {std::string("true\0junk", 9), "at offset 4"},
        {std::string("\0", 1), "The document is empty"},
    };
    for (auto& t : trailing) {
        lua_State* L = env.L();
        lua_getglobal(L, "json");
        lua_getfield(L, -1, "decode");
        lua_pushlstring(L, t.text.data(), t.text.size());
        ASSERT_EQ(lua_pcall(L, 1, 2, 0), LUA_OK);
        EXPECT_TRUE(lua_isnil(L, -2)) << t.message;
        // lua_tostring gives null for a value that is not a string, and a std::string must not be
        // built from null.
        std::string message = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        EXPECT_NE(message.find(t.message), std::string::npos) << message;
        lua_pop(L, 3);
    }
    EXPECT_EQ(Run("local v, e = json.decode(42); return tostring(v) .. ' ' .. e"),
              "nil rapidjson.decode expects a string, got number");
    // Deep nesting is refused with a message, not a crash.
    EXPECT_EQ(Run("local v, e = json.decode(string.rep('[', 100000)); return e:match('too deep') ~= nil"), "true");
    // Nesting of 500 levels still has to decode, so the depth limit must lie above that and below
    // the 100000 refused just before.
    EXPECT_EQ(Run("local v = json.decode(string.rep('[', 500) .. string.rep(']', 500)); return type(v)"), "table");
}

// Encoding raises an error where decoding returns nil and a message. The table that contains
// itself is stopped by the nesting limit, so a cycle ends with an error instead of endless
// recursion.
TEST_F(RapidJsonModuleTest, EncodeRefusesWhatJsonCannotHold) {
    struct Case {
        const char* lua;
        const char* message;
    } cases[] = {
        {"function() end", "cannot encode a value of type function"},
        {"0/0", "NaN"},
        {"{[true] = 1}", "key of type boolean"},
        {"(function() local t = {}; t.self = t; return t end)()", "nesting too deep"},
    };
    for (auto& c : cases) {
        auto r = env.DoString(std::string("return json.encode(") + c.lua + ")");
        ASSERT_FALSE(r.ok) << c.lua;
        EXPECT_NE(r.message.find(c.message), std::string::npos) << r.message;
    }
}

TEST_F(RapidJsonModuleTest, RoundTripsALargeMixedDocument) {
    // Sorted keys make the two texts comparable. Prices are multiples of 0.25, which a double
    // holds exactly, and every fourth one is whole, so a float such as 1.0 must keep its fraction
    // to give the same text again.
    EXPECT_EQ(Run(R"(
        local doc = {}
        for i = 1, 2000 do
            doc[i] = {id = i, name = 'item' .. i, price = i * 0.25, tags = {'a', 'b'}, on = i % 2 == 0}
        end
        local text = json.encode(doc, {sort_keys = true})
        local back = json.decode(text)
        return tostring(json.encode(back, {sort_keys = true}) == text) .. ' ' .. back[2000].name .. ' ' .. math.type(back[7].id))"),
              "true item2000 integer");
}

}  // namespace
