/*
 * Converts between JSON text and Lua values in one pass. Decoding runs RapidJSON's reader over a
 * handler that keeps the open containers on the Lua stack, with a matching frame for each in a
 * vector, so a finished value goes into the container below it. Encoding walks a Lua value
 * recursively, settles for each table whether it is an array or an object, and drives a compact or
 * indented writer. Both directions rely on the two metatables that Open registers, so Open must
 * run in a state before tables are marked there.
 */
#include "platform/lua/RapidJsonModule.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <lua.hpp>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace Engine {

namespace {

const char* const kArrayMeta = "rapidjson.array";
const char* const kObjectMeta = "rapidjson.object";

// ---- decoding ----

class LuaSaxHandler {
public:
    explicit LuaSaxHandler(lua_State* L) : L_(L) {}

    // A nil would leave a hole in an array and drop the key from an object, so null is pushed as a
    // light userdata holding a null pointer.
    bool Null() { lua_pushlightuserdata(L_, nullptr); return Add(); }
    bool Bool(bool b) { lua_pushboolean(L_, b); return Add(); }
    bool Int(int i) { lua_pushinteger(L_, i); return Add(); }
    bool Uint(unsigned u) { lua_pushinteger(L_, static_cast<lua_Integer>(u)); return Add(); }
    bool Int64(int64_t i) { lua_pushinteger(L_, static_cast<lua_Integer>(i)); return Add(); }
    bool Uint64(uint64_t u) {
        // Beyond the Lua integer range a number can only be a float.
        if (u > static_cast<uint64_t>(INT64_MAX)) lua_pushnumber(L_, static_cast<lua_Number>(u));
        else lua_pushinteger(L_, static_cast<lua_Integer>(u));
        return Add();
    }
    bool Double(double d) {
        // The fast number path reads 2e308 as infinity, which no JSON text means.
        if (!std::isfinite(d)) return Fail("number too big");
        lua_pushnumber(L_, d);
        return Add();
    }
    bool RawNumber(const char*, rapidjson::SizeType, bool) { return false; }
    bool String(const char* s, rapidjson::SizeType len, bool) { lua_pushlstring(L_, s, len); return Add(); }
    // The key waits on the stack until its value is complete, with nested containers built above
    // it; Add then takes off both together.
    bool Key(const char* s, rapidjson::SizeType len, bool) {
        if (!lua_checkstack(L_, 4)) return Fail("JSON nesting too deep");
        lua_pushlstring(L_, s, len);
        return true;
    }
    bool StartObject() { return Open(false); }
    bool EndObject(rapidjson::SizeType n) { return Close(n); }
    bool StartArray() { return Open(true); }
    bool EndArray(rapidjson::SizeType n) { return Close(n); }

    // Null unless a callback refused the input. Decode prefers this text to the reader's own,
    // which would only say that the handler stopped it.
    const char* failure() const { return failure_; }

private:
    struct Frame {
        bool array;
        lua_Integer n;
    };
    bool Fail(const char* why) {
        failure_ = why;
        return false;
    }
    // Reserves room for the table, a key and a value, because the scalar callbacks push without
    // checking. Level 1000 still opens; level 1001 fails.
    bool Open(bool array) {
        if (frames_.size() >= static_cast<size_t>(RapidJsonModule::kMaxDepth)) return Fail("JSON nesting too deep");
        if (!lua_checkstack(L_, 4)) return Fail("JSON nesting too deep");
        lua_newtable(L_);
        frames_.push_back({array, 0});
        return true;
    }
    // The frame goes first, so that Add sees the parent. For [1,{}] the inner EndObject marks the
    // empty table and stores it as element 2; EndArray then finds no frame left, and the outer
    // table stays on the stack as the result.
    bool Close(rapidjson::SizeType n) {
        bool array = frames_.back().array;
        frames_.pop_back();
        if (n == 0) luaL_setmetatable(L_, array ? kArrayMeta : kObjectMeta);
        return Add();
    }
    // The value at the top goes into the open container (or stays as the result).
    bool Add() {
        if (frames_.empty()) return true;
        Frame& f = frames_.back();
        if (f.array) lua_rawseti(L_, -2, ++f.n);
        else lua_rawset(L_, -3);
        return true;
    }
    lua_State* L_;
    std::vector<Frame> frames_;
    const char* failure_ = nullptr;
};

int Decode(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) {
        lua_pushnil(L);
        lua_pushfstring(L, "rapidjson.decode expects a string, got %s", luaL_typename(L, 1));
        return 2;
    }
    size_t len = 0;
    const char* text = lua_tolstring(L, 1, &len);
    // Remembered so that a failed parse can drop its half-built tables and waiting keys, however
    // many there are.
    int top = lua_gettop(L);
    std::string message;
    {
        LuaSaxHandler handler(L);
        rapidjson::Reader reader;
        rapidjson::MemoryStream stream(text, len);
        // Not full precision: that number path of RapidJSON 1.1 reads out of bounds on long runs of
        // zeros. The default path is exact for integers and within one unit in the last place for
        // the rest.
        constexpr unsigned flags = rapidjson::kParseIterativeFlag;
        // The iterative parser keeps nesting off the C stack, leaving the handler's depth check to
        // bound it. A callback that returns false ends the parse and shows up here as an error.
        rapidjson::ParseResult ok = reader.Parse<flags>(stream, handler);
        // The reader takes a NUL byte for the end of the text; the Lua string ends at its length,
        // and anything between the value and that end is not JSON.
        if (ok && stream.Tell() < len) ok.Set(rapidjson::kParseErrorDocumentRootNotSingular, stream.Tell());
        if (!ok) {
            char buf[64];
            std::snprintf(buf, sizeof buf, " at offset %zu", ok.Offset());
            message = (handler.failure() ? handler.failure() : rapidjson::GetParseError_En(ok.Code()));
            message += buf;
        }
    }
    if (!message.empty()) {
        lua_settop(L, top);
        lua_pushnil(L);
        lua_pushlstring(L, message.data(), message.size());
        return 2;
    }
    return 1;
}

// ---- encoding ----

struct EncodeOptions {
    bool pretty = false;
    bool sortKeys = false;
    bool emptyAsArray = false;
};

// 1 array, 0 object, -1 not marked.
int MarkedShape(lua_State* L, int index) {
    // Nothing is pushed when there is no metatable. Otherwise the metatable and the field both lie
    // on the stack, so the text is copied before the two are popped.
    if (!lua_getmetatable(L, index)) return -1;
    int shape = -1;
    if (lua_getfield(L, -1, "__jsontype") == LUA_TSTRING) {
        std::string t = lua_tostring(L, -1);
        shape = t == "array" ? 1 : t == "object" ? 0 : -1;
    }
    lua_pop(L, 2);
    return shape;
}

// PrettyWriter hides Writer's methods instead of overriding them, so the encoder is compiled for
// each writer type. Value, Table and Object call each other for nested data and leave the stack at
// the height they found, on failure too.
template <class Writer>
class Encoder {
public:
    Encoder(lua_State* L, Writer& w, const EncodeOptions& o) : L_(L), w_(w), o_(o) {}

    // False with `error` set when the value cannot be JSON.
    bool Value(int index, int depth) {
        // A relative index such as -1 would point elsewhere as soon as Table pushes a key or a
        // scratch table.
        index = lua_absindex(L_, index);
        switch (lua_type(L_, index)) {
            case LUA_TNIL: return w_.Null();
            case LUA_TBOOLEAN: return w_.Bool(lua_toboolean(L_, index) != 0);
            case LUA_TNUMBER:
                if (lua_isinteger(L_, index)) return w_.Int64(lua_tointeger(L_, index));
                if (!std::isfinite(lua_tonumber(L_, index))) return Fail("cannot encode NaN or infinity");
                return w_.Double(lua_tonumber(L_, index));
            case LUA_TSTRING: {
                size_t len = 0;
                const char* s = lua_tolstring(L_, index, &len);
                return w_.String(s, static_cast<rapidjson::SizeType>(len), true);
            }
            case LUA_TLIGHTUSERDATA:
                if (lua_touserdata(L_, index) == nullptr) return w_.Null();
                return Fail("cannot encode a light userdata");
            case LUA_TTABLE: return Table(index, depth);
            default: return Fail(std::string("cannot encode a value of type ") + luaL_typename(L_, index));
        }
    }
    const std::string& error() const { return error_; }

private:
    bool Fail(std::string why) {
        if (error_.empty()) error_ = std::move(why);
        return false;
    }
    bool Table(int index, int depth) {
        // The outermost table has depth 0, so 1000 nested tables pass. A table holding itself runs
        // into this limit instead of recursing without end.
        if (depth >= RapidJsonModule::kMaxDepth) return Fail("nesting too deep (or a table that contains itself)");
        if (!lua_checkstack(L_, 6)) return Fail("nesting too deep");
        int shape = MarkedShape(L_, index);
        // With holes the raw length is just one of several possible borders, so an unmarked table
        // is checked key by key. For {10, 20, [4]=40} it may be 2 or 4: with 2 the key 4 is out of
        // range, with 4 the count of 3 does not match. Either way the table becomes an object.
        lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L_, index));
        if (shape < 0) {
            lua_Integer count = 0;
            bool onlyIndices = true;
            lua_pushnil(L_);
            while (lua_next(L_, index)) {
                lua_pop(L_, 1);
                ++count;
                if (onlyIndices) {
                    if (!lua_isinteger(L_, -1)) { onlyIndices = false; continue; }
                    lua_Integer k = lua_tointeger(L_, -1);
                    if (k < 1 || k > n) onlyIndices = false;
                }
            }
            if (count == 0) shape = o_.emptyAsArray ? 1 : 0;
            else shape = (onlyIndices && count == n) ? 1 : 0;
        }
        if (shape == 1) {
            if (!w_.StartArray()) return false;
            // A marked table gets here without a key check: slots 1 to n are written, a nil slot
            // as null, and other keys are left out.
            for (lua_Integer i = 1; i <= n; ++i) {
                lua_rawgeti(L_, index, i);
                bool ok = Value(-1, depth + 1);
                lua_pop(L_, 1);
                if (!ok) return false;
            }
            return w_.EndArray();
        }
        return Object(index, depth);
    }
    // Numbers are formatted here because lua_tolstring would change the key in place and confuse
    // the caller's lua_next loop. The integer 7 gives "7"; a float gets 17 significant digits,
    // enough to tell two doubles apart, so 0.1 gives "0.10000000000000001".
    static bool KeyText(lua_State* L, int k, std::string& out) {
        switch (lua_type(L, k)) {
            case LUA_TSTRING: {
                size_t len = 0;
                const char* s = lua_tolstring(L, k, &len);
                out.assign(s, len);
                return true;
            }
            case LUA_TNUMBER: {
                char buf[64];
                if (lua_isinteger(L, k)) std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(lua_tointeger(L, k)));
                else std::snprintf(buf, sizeof buf, "%.17g", lua_tonumber(L, k));
                out = buf;
                return true;
            }
            default: return false;
        }
    }
    bool Object(int index, int depth) {
        if (!w_.StartObject()) return false;
        if (o_.sortKeys) {
            // The keys in their own form go into a scratch table; the sort works on their text.
            std::vector<std::pair<std::string, lua_Integer>> keys;
            lua_newtable(L_);
            int scratch = lua_gettop(L_);
            lua_pushnil(L_);
            while (lua_next(L_, index)) {
                lua_pop(L_, 1);
                std::string k;
                if (!KeyText(L_, -1, k)) {
                    std::string t = luaL_typename(L_, -1);
                    lua_pop(L_, 2);
                    return Fail("a table key of type " + t + " cannot be a JSON object key");
                }
                lua_pushvalue(L_, -1);
                keys.emplace_back(std::move(k), static_cast<lua_Integer>(keys.size() + 1));
                lua_rawseti(L_, scratch, keys.back().second);
            }
            // Sorts by the bytes of the text, then by slot for equal texts: the integer keys 1, 2
            // and 10 come out as 1, 10, 2.
            std::sort(keys.begin(), keys.end());
            for (auto& [k, slot] : keys) {
                // The text cannot serve for the lookup, since the number 1 and the string "1" are
                // different Lua keys. lua_rawget replaces the key with its value, leaving one
                // entry to pop.
                lua_rawgeti(L_, scratch, slot);
                lua_rawget(L_, index);
                bool ok = w_.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()), true) && Value(-1, depth + 1);
                lua_pop(L_, 1);
                if (!ok) {
                    lua_pop(L_, 1);
                    return false;
                }
            }
            lua_pop(L_, 1);
            return w_.EndObject();
        }
        lua_pushnil(L_);
        std::string k;
        while (lua_next(L_, index)) {
            if (!KeyText(L_, -2, k)) {
                std::string t = luaL_typename(L_, -2);
                lua_pop(L_, 2);
                return Fail("a table key of type " + t + " cannot be a JSON object key");
            }
            bool ok = w_.Key(k.data(), static_cast<rapidjson::SizeType>(k.size()), true) && Value(-1, depth + 1);
            lua_pop(L_, 1);
            if (!ok) {
                lua_pop(L_, 1);
                return false;
            }
        }
        return w_.EndObject();
    }
    lua_State* L_;
    Writer& w_;
    const EncodeOptions& o_;
    std::string error_;
};

bool OptionFlag(lua_State* L, int options, const char* name) {
    lua_getfield(L, options, name);
    bool v = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return v;
}

// Returns the count of results, or -1 with the message pushed.
int EncodeImpl(lua_State* L) {
    EncodeOptions o;
    if (lua_istable(L, 2)) {
        o.pretty = OptionFlag(L, 2, "pretty");
        o.sortKeys = OptionFlag(L, 2, "sort_keys");
        o.emptyAsArray = OptionFlag(L, 2, "empty_table_as_array");
    }
    // The options are already copied, so just the value has to stay. A call without arguments gets
    // nil at index 1 and encodes as null.
    lua_settop(L, 1);
    rapidjson::StringBuffer buffer;
    std::string error;
    bool ok;
    if (o.pretty) {
        rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
        Encoder<decltype(w)> e(L, w, o);
        ok = e.Value(1, 0);
        error = e.error();
    } else {
        rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
        Encoder<decltype(w)> e(L, w, o);
        ok = e.Value(1, 0);
        error = e.error();
    }
    lua_settop(L, 1);
    if (!ok) {
        std::string msg = "rapidjson.encode: " + (error.empty() ? std::string("the value cannot be written as JSON") : error);
        lua_pushlstring(L, msg.data(), msg.size());
        return -1;
    }
    lua_pushlstring(L, buffer.GetString(), buffer.GetSize());
    return 1;
}

// lua_error may leave by longjmp, which skips C++ destructors. EncodeImpl therefore returns first,
// its buffer and strings destroyed, with the message left on the Lua stack.
int Encode(lua_State* L) {
    int r = EncodeImpl(L);
    return r < 0 ? lua_error(L) : r;
}

// Marks a given table in place, replacing the metatable it had, and returns it. Nil or no argument
// makes a new empty table; other types raise an error.
int Mark(lua_State* L, const char* meta) {
    if (lua_isnoneornil(L, 1)) {
        lua_settop(L, 0);
        lua_newtable(L);
    }
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
    luaL_setmetatable(L, meta);
    return 1;
}
int MarkArray(lua_State* L) { return Mark(L, kArrayMeta); }
int MarkObject(lua_State* L) { return Mark(L, kObjectMeta); }

}  // namespace

// The metatables are registered before a script can reach the module's functions. A second call
// finds them again and sets the same fields.
int RapidJsonModule::Open(lua_State* L) {
    luaL_newmetatable(L, kArrayMeta);
    lua_pushstring(L, "array");
    lua_setfield(L, -2, "__jsontype");
    luaL_newmetatable(L, kObjectMeta);
    lua_pushstring(L, "object");
    lua_setfield(L, -2, "__jsontype");
    lua_pop(L, 2);
    const luaL_Reg functions[] = {
        {"encode", Encode}, {"decode", Decode}, {"array", MarkArray}, {"object", MarkObject}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    lua_pushlightuserdata(L, nullptr);
    lua_setfield(L, -2, "null");
    lua_pushstring(L, "rapidjson");
    lua_setfield(L, -2, "_NAME");
    return 1;
}

}  // namespace Engine
