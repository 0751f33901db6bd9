/*
 * Gives Lua scripts protobuf encoding and decoding driven by schemas loaded at run time. Each
 * opened module owns a descriptor pool and a message factory, shared by its four functions through
 * one upvalue. Load adds schema files to the pool; the other functions look types up there, so a
 * type must be loaded before it is used. Encoding copies a Lua table into a dynamic message by
 * reflection and serializes it, and decoding runs the same path backwards. Bad input makes encode
 * raise a Lua error, while load and decode return a failure value with a message.
 */
#include "platform/lua/ProtobufModule.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <google/protobuf/message.h>
#include <google/protobuf/stubs/logging.h>
#include <lua.hpp>

#include "platform/engine/Log.h"

namespace Engine {

namespace {

namespace gp = google::protobuf;
using FD = gp::FieldDescriptor;

// Serves as the registry key of the state's metatable, by which StateGc recognizes a genuine
// state.
const char* const kStateMeta = "pb.state";

// Member order matters: the factory is built from the pool and its prototypes use the pool's
// descriptors, so it is declared second and destroyed first.
struct PbState {
    gp::DescriptorPool pool;
    gp::DynamicMessageFactory factory{&pool};
};

// Called first in every function, before anything with a destructor exists: it may raise.
PbState* StateOf(lua_State* L) {
    PbState* st = *static_cast<PbState**>(lua_touserdata(L, lua_upvalueindex(1)));
    // The pointer is null once StateGc has run, and functions still held by a script end here
    // instead of using freed memory.
    if (!st) luaL_error(L, "pb: the module's state has been finalized");
    return st;
}

// The callers check for a string first, because lua_tolstring would turn a number into a string in
// place on the stack.
std::string TypeName(lua_State* L, int index) {
    size_t len = 0;
    const char* s = lua_tolstring(L, index, &len);
    std::string name(s ? s : "", s ? len : 0);
    // Fully qualified names may start with a dot, but the pool knows them without it: ".game.Item"
    // becomes "game.Item".
    if (!name.empty() && name[0] == '.') name.erase(0, 1);
    return name;
}

// Joins all errors of one file build into a single line, such as "a.proto: Item.id: message;
// a.proto: ...", for Load to return.
class Collector : public gp::DescriptorPool::ErrorCollector {
public:
    void AddError(const std::string& filename, const std::string& element, const gp::Message*, ErrorLocation,
                  const std::string& message) override {
        if (!text.empty()) text += "; ";
        text += filename + ": " + (element.empty() ? "" : element + ": ") + message;
    }
    std::string text;
};

// ---- load ----

int Load(lua_State* L) {
    // Returns true, or false and a message. Files built before a failing one stay in the pool, so
    // a failed load can still have added types.
    PbState* st = StateOf(L);
    std::string error;
    if (lua_type(L, 1) != LUA_TSTRING) {
        error = "pb.load expects the bytes of a descriptor set";
    } else {
        size_t len = 0;
        const char* bytes = lua_tolstring(L, 1, &len);
        gp::FileDescriptorSet set;
        if (!set.ParseFromArray(bytes, static_cast<int>(len))) {
            error = "pb.load: the bytes are not a descriptor set";
        } else {
            // Build in dependency order: a file after the files of this set it imports.
            std::map<std::string, const gp::FileDescriptorProto*> byName;
            for (auto& f : set.file()) byName[f.name()] = &f;
            // A name in visiting but not in done is on the current import path. Names are not
            // taken out of visiting, because finished files are caught by the done check first.
            std::set<std::string> done, visiting;
            std::function<bool(const gp::FileDescriptorProto&)> build = [&](const gp::FileDescriptorProto& f) -> bool {
                if (done.count(f.name())) return true;
                // If a imports b and b imports a, the second visit to a finds it in visiting but
                // not in done, and the recursion stops here.
                if (!visiting.insert(f.name()).second) {
                    error = "pb.load: import cycle at " + f.name();
                    return false;
                }
                for (auto& dep : f.dependency()) {
                    // An import outside this set is left to the pool: it must have been loaded
                    // earlier, or the build below reports it.
                    auto it = byName.find(dep);
                    if (it != byName.end() && !build(*it->second)) return false;
                }
                // Marked done before the build is tried, which does no harm: a failed build
                // returns false and ends the whole load.
                done.insert(f.name());
                // A file loaded before stays as it was first loaded.
                if (st->pool.FindFileByName(f.name())) return true;
                Collector collector;
                if (!st->pool.BuildFileCollectingErrors(f, &collector)) {
                    error = "pb.load: " + (collector.text.empty() ? f.name() + " does not build" : collector.text);
                    return false;
                }
                return true;
            };
            for (auto& f : set.file())
                if (!build(f)) break;
        }
    }
    if (!error.empty()) {
        lua_pushboolean(L, 0);
        lua_pushlstring(L, error.data(), error.size());
        return 2;
    }
    lua_pushboolean(L, 1);
    return 1;
}

// ---- encode: Lua table → message ----

class Filler {
public:
    // Copies a Lua table into a message. Failures come back as false with a stored text, since
    // raising a Lua error from here could skip the destructors of the message and strings held by
    // the caller.
    explicit Filler(lua_State* L) : L_(L) {}

    // Keys that are not strings or name no field are ignored, so a table may carry extra data. The
    // stack is left as it was found, on failure too, because callers up the recursion address it
    // by position.
    bool Message(int index, gp::Message& msg, int depth) {
        // The outermost message has depth 0, so depth 100 passes and 101 fails. This also ends the
        // recursion when a table contains itself through a recursive message type.
        if (depth > 100) return Fail("message nesting too deep");
        if (!lua_checkstack(L_, 8)) return Fail("message nesting too deep");
        // A relative index would point elsewhere as soon as the loop pushes its key.
        index = lua_absindex(L_, index);
        const gp::Descriptor* d = msg.GetDescriptor();
        lua_pushnil(L_);
        while (lua_next(L_, index)) {
            // Tested before lua_tolstring, which would convert a numeric key in place and confuse
            // lua_next.
            if (lua_type(L_, -2) != LUA_TSTRING) {
                // Drops the value and leaves the key, from which lua_next continues.
                lua_pop(L_, 1);
                continue;
            }
            // By length: a key with a NUL byte names no field (cut short it would name another).
            size_t keyLen = 0;
            const char* key = lua_tolstring(L_, -2, &keyLen);
            const FD* f = d->FindFieldByName(std::string(key, keyLen));
            bool ok = true;
            // A light userdata value counts as absent and leaves the field unset.
            if (f && !lua_isnil(L_, -1) && lua_type(L_, -1) != LUA_TLIGHTUSERDATA) ok = Field(-1, msg, f, depth);
            lua_pop(L_, 1);
            if (!ok) {
                // Leaving the loop early means the key has to be removed as well.
                lua_pop(L_, 1);
                return false;
            }
        }
        return true;
    }
    const std::string& error() const { return error_; }

private:
    bool Fail(const std::string& why) {
        if (error_.empty()) error_ = why;
        return false;
    }
    bool Mismatch(const FD* f, int index) {
        return Fail("field '" + f->full_name() + "' expects " + Expected(f) + ", got " + luaL_typename(L_, index));
    }
    // Maps are tested first because a map field also counts as repeated. The default case covers
    // the four integer types.
    static std::string Expected(const FD* f) {
        if (f->is_map()) return "a table (map)";
        if (f->is_repeated()) return "a table (array)";
        switch (f->cpp_type()) {
            case FD::CPPTYPE_BOOL: return "a boolean";
            case FD::CPPTYPE_STRING: return "a string";
            case FD::CPPTYPE_ENUM: return "an enum name or number";
            case FD::CPPTYPE_MESSAGE: return "a table";
            case FD::CPPTYPE_FLOAT:
            case FD::CPPTYPE_DOUBLE: return "a number";
            default: return "an integer";
        }
    }
    // Accepts integers and floats with a whole value: 3.0 gives 3, while 3.5 and the string "3"
    // are refused.
    bool Integer(int index, lua_Integer& out) {
        if (lua_type(L_, index) != LUA_TNUMBER) return false;
        if (lua_isinteger(L_, index)) {
            out = lua_tointeger(L_, index);
            return true;
        }
        lua_Number n = lua_tonumber(L_, index);
        // Casting a float outside the 64-bit range is undefined, so the range is tested first. The
        // upper bound is 2^63 itself and therefore excluded. Written as a negation, the test also
        // refuses NaN, which fails both comparisons.
        if (!(n >= -9.2233720368547758e18 && n < 9.2233720368547758e18)) return false;
        out = static_cast<lua_Integer>(n);
        // A fraction is lost in the cast and shows up here: 3.5 became 3, which is not equal to
        // 3.5.
        return static_cast<lua_Number>(out) == n;
    }
    bool Field(int index, gp::Message& msg, const FD* f, int depth) {
        index = lua_absindex(L_, index);
        // Must come before the repeated test, which a map field would pass too.
        if (f->is_map()) return Map(index, msg, f, depth);
        if (f->is_repeated()) {
            if (!lua_istable(L_, index)) return Mismatch(f, index);
            // The raw length ignores a __len metamethod. Elements are not skipped the way named
            // fields are: a nil or light userdata inside the array is a type mismatch.
            lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L_, index));
            for (lua_Integer i = 1; i <= n; ++i) {
                lua_rawgeti(L_, index, i);
                bool ok = Single(-1, msg, f, true, depth);
                lua_pop(L_, 1);
                if (!ok) return false;
            }
            return true;
        }
        return Single(index, msg, f, false, depth);
    }
    // In reflection a map is a repeated field of small entry messages, each with a key and a value
    // field. One entry is added per table pair, and its two fields are set like ordinary single
    // fields.
    bool Map(int index, gp::Message& msg, const FD* f, int depth) {
        if (!lua_istable(L_, index)) return Mismatch(f, index);
        const FD* kf = f->message_type()->map_key();
        const FD* vf = f->message_type()->map_value();
        const gp::Reflection* r = msg.GetReflection();
        lua_pushnil(L_);
        while (lua_next(L_, index)) {
            gp::Message* entry = r->AddMessage(&msg, f);
            // Single makes these indices absolute and checks types before it reads strings, so the
            // key stays unconverted for the next lua_next.
            bool ok = Single(-2, *entry, kf, false, depth) && Single(-1, *entry, vf, false, depth);
            lua_pop(L_, 1);
            if (!ok) {
                lua_pop(L_, 1);
                return false;
            }
        }
        return true;
    }
    // Writes one value: add appends it to a repeated field, otherwise it sets a singular one.
    // Lua's own coercions are not used, so the string "5" does not fit a number field, nor 1 a
    // boolean.
    bool Single(int index, gp::Message& msg, const FD* f, bool add, int depth) {
        index = lua_absindex(L_, index);
        const gp::Reflection* r = msg.GetReflection();
        lua_Integer i = 0;
        switch (f->cpp_type()) {
            case FD::CPPTYPE_INT32:
                // The range is tested on the 64-bit value, because the cast below would silently
                // cut it.
                if (!Integer(index, i) || i < INT32_MIN || i > INT32_MAX) return Mismatch(f, index);
                add ? r->AddInt32(&msg, f, static_cast<int32_t>(i)) : r->SetInt32(&msg, f, static_cast<int32_t>(i));
                return true;
            case FD::CPPTYPE_UINT32:
                if (!Integer(index, i) || i < 0 || i > UINT32_MAX) return Mismatch(f, index);
                add ? r->AddUInt32(&msg, f, static_cast<uint32_t>(i)) : r->SetUInt32(&msg, f, static_cast<uint32_t>(i));
                return true;
            case FD::CPPTYPE_INT64:
                if (!Integer(index, i)) return Mismatch(f, index);
                add ? r->AddInt64(&msg, f, i) : r->SetInt64(&msg, f, i);
                return true;
            case FD::CPPTYPE_UINT64:
                // Lua integers are signed, so the upper half of the unsigned range is written as
                // negative numbers: -1 is stored as 18446744073709551615, and decoding gives -1
                // again.
                if (!Integer(index, i)) return Mismatch(f, index);
                add ? r->AddUInt64(&msg, f, static_cast<uint64_t>(i)) : r->SetUInt64(&msg, f, static_cast<uint64_t>(i));
                return true;
            case FD::CPPTYPE_DOUBLE:
            case FD::CPPTYPE_FLOAT: {
                if (lua_type(L_, index) != LUA_TNUMBER) return Mismatch(f, index);
                double v = lua_tonumber(L_, index);
                if (f->cpp_type() == FD::CPPTYPE_DOUBLE) add ? r->AddDouble(&msg, f, v) : r->SetDouble(&msg, f, v);
                else add ? r->AddFloat(&msg, f, static_cast<float>(v)) : r->SetFloat(&msg, f, static_cast<float>(v));
                return true;
            }
            case FD::CPPTYPE_BOOL:
                if (!lua_isboolean(L_, index)) return Mismatch(f, index);
                add ? r->AddBool(&msg, f, lua_toboolean(L_, index)) : r->SetBool(&msg, f, lua_toboolean(L_, index));
                return true;
            case FD::CPPTYPE_STRING: {
                // Covers both string and bytes fields. The value is taken by length, so NUL bytes
                // survive.
                if (lua_type(L_, index) != LUA_TSTRING) return Mismatch(f, index);
                size_t len = 0;
                const char* s = lua_tolstring(L_, index, &len);
                add ? r->AddString(&msg, f, std::string(s, len)) : r->SetString(&msg, f, std::string(s, len));
                return true;
            }
            case FD::CPPTYPE_ENUM: {
                // A name must exist in the enum, while a number is checked for the 32-bit range
                // alone and not looked up.
                int number;
                if (lua_type(L_, index) == LUA_TSTRING) {
                    size_t nameLen = 0;
                    const char* name = lua_tolstring(L_, index, &nameLen);
                    const gp::EnumValueDescriptor* v = f->enum_type()->FindValueByName(std::string(name, nameLen));
                    if (!v) return Fail("field '" + f->full_name() + "': '" + std::string(name, nameLen) +
                                        "' is not a value of " + f->enum_type()->full_name());
                    number = v->number();
                } else if (Integer(index, i) && i >= INT32_MIN && i <= INT32_MAX) {
                    number = static_cast<int>(i);
                } else {
                    return Mismatch(f, index);
                }
                add ? r->AddEnumValue(&msg, f, number) : r->SetEnumValue(&msg, f, number);
                return true;
            }
            case FD::CPPTYPE_MESSAGE: {
                if (!lua_istable(L_, index)) return Mismatch(f, index);
                // The submessage is created before its table is read, so even an empty table makes
                // the field present.
                gp::Message* sub = add ? r->AddMessage(&msg, f) : r->MutableMessage(&msg, f);
                return Message(index, *sub, depth + 1);
            }
        }
        return Mismatch(f, index);
    }
    lua_State* L_;
    std::string error_;
};

// Returns 1 with the encoded bytes on top of the stack, or -1 with an error message there for
// Encode to raise.
int EncodeImpl(lua_State* L) {
    PbState* st = StateOf(L);
    if (lua_type(L, 1) != LUA_TSTRING) {
        lua_pushstring(L, "pb.encode expects a message type name");
        return -1;
    }
    std::string name = TypeName(L, 1);
    const gp::Descriptor* d = st->pool.FindMessageTypeByName(name);
    if (!d) {
        lua_pushfstring(L, "pb.encode: unknown message type '%s'", name.c_str());
        return -1;
    }
    if (!lua_istable(L, 2)) {
        lua_pushfstring(L, "pb.encode: expected a table for %s, got %s", name.c_str(), luaL_typename(L, 2));
        return -1;
    }
    std::string out, error;
    {
        // The prototype belongs to the factory; the new message belongs to this block and is freed
        // at its end, before the result is pushed.
        std::unique_ptr<gp::Message> msg(st->factory.GetPrototype(d)->New());
        Filler filler(L);
        if (filler.Message(2, *msg, 0)) {
            gp::io::StringOutputStream stream(&out);
            // Declared after stream and so destroyed first, giving its unused buffer space back.
            // Until the block ends, out may be longer than the encoded message.
            gp::io::CodedOutputStream coded(&stream);
            // Map entries are otherwise written in no fixed order; this sorts them, so equal
            // tables give equal bytes within one build of the library.
            coded.SetSerializationDeterministic(true);
            msg->SerializeToCodedStream(&coded);
        } else {
            error = "pb.encode " + name + ": " + filler.error();
        }
    }
    lua_settop(L, 2);
    if (!error.empty()) {
        lua_pushlstring(L, error.data(), error.size());
        return -1;
    }
    lua_pushlstring(L, out.data(), out.size());
    return 1;
}

// Raising is left to this wrapper because lua_error may jump over destructors. By now EncodeImpl
// has returned and its strings and message are gone.
int Encode(lua_State* L) {
    int r = EncodeImpl(L);
    return r < 0 ? lua_error(L) : r;
}

// ---- decode: message → Lua table ----

void PushMessage(lua_State* L, const gp::Message& msg);

// Pushes exactly one value, which the callers count on when they store it. An index of 0 or more
// picks an element of a repeated field; -1 reads a singular one.
void PushSingle(lua_State* L, const gp::Message& msg, const FD* f, int i) {
    const gp::Reflection* r = msg.GetReflection();
    bool rep = i >= 0;
    switch (f->cpp_type()) {
        case FD::CPPTYPE_INT32: lua_pushinteger(L, rep ? r->GetRepeatedInt32(msg, f, i) : r->GetInt32(msg, f)); break;
        case FD::CPPTYPE_UINT32: lua_pushinteger(L, rep ? r->GetRepeatedUInt32(msg, f, i) : r->GetUInt32(msg, f)); break;
        case FD::CPPTYPE_INT64: lua_pushinteger(L, rep ? r->GetRepeatedInt64(msg, f, i) : r->GetInt64(msg, f)); break;
        case FD::CPPTYPE_UINT64:
            // Values above 2^63 - 1 come out as negative integers, matching what the encoder
            // accepts.
            lua_pushinteger(L, static_cast<lua_Integer>(rep ? r->GetRepeatedUInt64(msg, f, i) : r->GetUInt64(msg, f)));
            break;
        case FD::CPPTYPE_DOUBLE: lua_pushnumber(L, rep ? r->GetRepeatedDouble(msg, f, i) : r->GetDouble(msg, f)); break;
        case FD::CPPTYPE_FLOAT: lua_pushnumber(L, rep ? r->GetRepeatedFloat(msg, f, i) : r->GetFloat(msg, f)); break;
        case FD::CPPTYPE_BOOL: lua_pushboolean(L, rep ? r->GetRepeatedBool(msg, f, i) : r->GetBool(msg, f)); break;
        case FD::CPPTYPE_STRING: {
            // The getter may return a reference to the message's own string or fill scratch and
            // return that. Scratch therefore has to live until Lua has copied the bytes.
            std::string scratch;
            const std::string& s = rep ? r->GetRepeatedStringReference(msg, f, i, &scratch)
                                       : r->GetStringReference(msg, f, &scratch);
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case FD::CPPTYPE_ENUM: {
            int number = rep ? r->GetRepeatedEnumValue(msg, f, i) : r->GetEnumValue(msg, f);
            // Known values become names and unknown ones stay numbers; the encoder takes both
            // forms.
            const gp::EnumValueDescriptor* v = f->enum_type()->FindValueByNumber(number);
            if (v) lua_pushlstring(L, v->name().data(), v->name().size());
            else lua_pushinteger(L, number);
            break;
        }
        case FD::CPPTYPE_MESSAGE:
            PushMessage(L, rep ? r->GetRepeatedMessage(msg, f, i) : r->GetMessage(msg, f));
            break;
    }
}

void PushMessage(lua_State* L, const gp::Message& msg) {
    // Checked at each level, since every nested message keeps its parents' tables on the stack.
    luaL_checkstack(L, 6, "message nesting too deep");
    const gp::Descriptor* d = msg.GetDescriptor();
    const gp::Reflection* r = msg.GetReflection();
    lua_createtable(L, 0, d->field_count());
    for (int k = 0; k < d->field_count(); ++k) {
        const FD* f = d->field(k);
        // Map fields also count as repeated and would otherwise come out as arrays of entries.
        if (f->is_map()) {
            const FD* kf = f->message_type()->map_key();
            const FD* vf = f->message_type()->map_value();
            int n = r->FieldSize(msg, f);
            // Made even when n is 0, so scripts find an empty table and not nil; the same goes for
            // arrays.
            lua_createtable(L, 0, n);
            for (int i = 0; i < n; ++i) {
                const gp::Message& entry = r->GetRepeatedMessage(msg, f, i);
                PushSingle(L, entry, kf, -1);
                PushSingle(L, entry, vf, -1);
                // The key and value lie above the map's table, which puts the table at -3.
                lua_rawset(L, -3);
            }
        } else if (f->is_repeated()) {
            int n = r->FieldSize(msg, f);
            lua_createtable(L, n, 0);
            for (int i = 0; i < n; ++i) {
                PushSingle(L, msg, f, i);
                // Protobuf counts elements from 0 and Lua arrays from 1.
                lua_rawseti(L, -2, i + 1);
            }
        } else {
            // An unset field that tracks presence is left out of the table and reads as nil. One
            // without presence, such as a plain proto3 integer, is stored with its default, 0.
            // Skipping happens before anything is pushed, so there is no value to store.
            if (f->has_presence() && !r->HasField(msg, f)) continue;
            PushSingle(L, msg, f, -1);
        }
        lua_setfield(L, -2, f->name().c_str());
    }
}

// Returns the table, or nil and a message. The checks run in order and the first failure sets the
// error, so d is non-null whenever error is empty.
int Decode(lua_State* L) {
    PbState* st = StateOf(L);
    std::string error;
    const gp::Descriptor* d = nullptr;
    if (lua_type(L, 1) != LUA_TSTRING) {
        error = "pb.decode expects a message type name";
    } else if (!(d = st->pool.FindMessageTypeByName(TypeName(L, 1)))) {
        error = "pb.decode: unknown message type '" + TypeName(L, 1) + "'";
    } else if (lua_type(L, 2) != LUA_TSTRING) {
        error = std::string("pb.decode expects bytes, got ") + luaL_typename(L, 2);
    }
    std::unique_ptr<gp::Message> msg;
    if (error.empty()) {
        size_t len = 0;
        const char* bytes = lua_tolstring(L, 2, &len);
        msg.reset(st->factory.GetPrototype(d)->New());
        // The length is tested first because the parser takes an int. The partial parse accepts
        // missing required fields, so the next branch can list them by name instead of calling the
        // bytes invalid.
        if (len > static_cast<size_t>(INT32_MAX) || !msg->ParsePartialFromArray(bytes, static_cast<int>(len))) {
            error = "pb.decode: the bytes are not a valid " + d->full_name();
        } else if (!msg->IsInitialized()) {
            error = "pb.decode: " + d->full_name() + " is missing required fields: " + msg->InitializationErrorString();
        }
    }
    if (!error.empty()) {
        lua_pushnil(L);
        lua_pushlstring(L, error.data(), error.size());
        return 2;
    }
    // Message depth is bounded by the parser's recursion limit, so the stack checks hold.
    PushMessage(L, *msg);
    return 1;
}

// Translates in both directions: a number gives the value's name and a name gives its number. An
// unknown type, value or argument kind gives nil and no error.
int Enum(lua_State* L) {
    PbState* st = StateOf(L);
    if (lua_type(L, 1) != LUA_TSTRING) return lua_pushnil(L), 1;
    const gp::EnumDescriptor* e = st->pool.FindEnumTypeByName(TypeName(L, 1));
    if (!e) return lua_pushnil(L), 1;
    // The actual Lua type decides, so the string "1" is looked up as a name.
    if (lua_type(L, 2) == LUA_TNUMBER) {
        lua_Integer n = lua_tointeger(L, 2);
        // Without the range test the cast would wrap: 4294967296 would become 0 and find the wrong
        // value.
        const gp::EnumValueDescriptor* v = n >= INT32_MIN && n <= INT32_MAX ? e->FindValueByNumber(static_cast<int>(n)) : nullptr;
        if (!v) return lua_pushnil(L), 1;
        lua_pushlstring(L, v->name().data(), v->name().size());
        return 1;
    }
    if (lua_type(L, 2) == LUA_TSTRING) {
        size_t nameLen = 0;
        const char* name = lua_tolstring(L, 2, &nameLen);
        const gp::EnumValueDescriptor* v = e->FindValueByName(std::string(name, nameLen));
        if (!v) return lua_pushnil(L), 1;
        lua_pushinteger(L, v->number());
        return 1;
    }
    return lua_pushnil(L), 1;
}

int StateGc(lua_State* L) {
    // Only the debug library reaches this metatable; it may hand over anything, more than once.
    auto** p = static_cast<PbState**>(luaL_testudata(L, 1, kStateMeta));
    // Anything but a genuine state userdata is ignored. Deleting null does nothing, so a second
    // call is harmless, and StateOf relies on the pointer being cleared.
    if (!p) return 0;
    delete *p;
    *p = nullptr;
    return 0;
}

}  // namespace

// Leaves the module table on the stack. Each call makes a new state, so schemas loaded through one
// module table are unknown to another.
int ProtobufModule::Open(lua_State* L) {
    // The library reports bad wire data (a string that is not UTF-8) on its own log; it goes to
    // ours, where bad data from outside belongs.
    static std::once_flag routed;
    // The log handler is global to the process, while this function runs once for every module
    // opened.
    std::call_once(routed, [] {
        gp::SetLogHandler([](gp::LogLevel level, const char*, int, const std::string& message) {
            // Messages below error level are dropped, and the rest are logged as warnings.
            if (level >= gp::LOGLEVEL_ERROR) Log::Warning("protobuf: " + message);
        });
    });
    const luaL_Reg functions[] = {{"load", Load}, {"encode", Encode}, {"decode", Decode}, {"enum", Enum}, {nullptr, nullptr}};
    lua_createtable(L, 0, 4);
    // The userdata holds just a pointer. It is filled before the metatable is attached, so the
    // collector cannot run StateGc on an unset pointer.
    auto** p = static_cast<PbState**>(lua_newuserdata(L, sizeof(PbState*)));
    *p = new PbState();
    // Creates the metatable on the first open in a Lua state and pushes the existing one after
    // that, so it is filled once and is on the stack either way.
    if (luaL_newmetatable(L, kStateMeta)) {
        lua_pushcfunction(L, StateGc);
        lua_setfield(L, -2, "__gc");
        lua_pushstring(L, kStateMeta);
        // With this field set, getmetatable in a script returns the string and not the table that
        // holds __gc.
        lua_setfield(L, -2, "__metatable");
    }
    lua_setmetatable(L, -2);
    // Takes the userdata off the stack and makes it the shared upvalue of all four functions. The
    // state therefore lives as long as a script can still reach one of them.
    luaL_setfuncs(L, functions, 1);
    lua_pushstring(L, "pb");
    lua_setfield(L, -2, "_NAME");
    return 1;
}

}  // namespace Engine
