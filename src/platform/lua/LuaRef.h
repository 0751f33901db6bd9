// Native handles on Lua values: `LuaRef` keeps any value alive in the registry, `LuaFunction`
// calls a function, `LuaTable` reads and writes a table. They are cheap to copy (copies share one
// registry slot) and safe to keep beyond the environment: once it is disposed they read as
// empty and calls do nothing.
//
// Main thread only, like every Lua call. Dropping the last copy is allowed anywhere; the slot is
// released by the environment's next maintenance pass.
#pragma once

#include <memory>
#include <string>

#include "platform/lua/LuaStateCore.h"

struct lua_State;

namespace Engine {

class LuaRef {
public:
    LuaRef() = default;
    // Takes the value at `index` of `L` into the registry.
    LuaRef(lua_State* L, int index);

    // False when empty, when the value was nil, or when its environment has been disposed.
    bool valid() const;
    explicit operator bool() const { return valid(); }
    // Pushes the value (nil when not valid) onto `L`, which must belong to the same state.
    void Push(lua_State* L) const;
    // The state this value lives in, or nullptr.
    lua_State* state() const;
    LuaStateCore* core() const { return slot_ ? slot_->core.get() : nullptr; }
    int type() const;  // LUA_T* of the value, LUA_TNIL when not valid
    bool operator==(const LuaRef& other) const;

    // Calls the value at the top of the stack after its `nargs` arguments with a traceback
    // handler. On failure returns false, pops everything and fills `message` and `traceback`.
    static bool ProtectedCall(lua_State* L, int nargs, int nresults, std::string& message,
                              std::string& traceback);
    // The message handler of every protected call: message, a newline, then the Lua traceback.
    static int TracebackHandler(lua_State* L);
    // Pops the error a protected call left and splits it into message and traceback.
    static void TakeError(lua_State* L, std::string& message, std::string& traceback);

protected:
    // Pushes the value of a valid reference (the caller has checked `core()->state()`).
    void PushRaw(lua_State* L) const;

private:
    struct Slot {
        std::shared_ptr<LuaStateCore> core;
        int ref;
        ~Slot();
    };
    std::shared_ptr<Slot> slot_;
};

class LuaFunction : public LuaRef {
public:
    LuaFunction() = default;
    LuaFunction(lua_State* L, int index) : LuaRef(L, index) {}
    explicit LuaFunction(const LuaRef& r) : LuaRef(r) {}

    // Calls the function; a Lua error is thrown as LuaException. A call on a disposed
    // environment does nothing and gives the default value.
    template <class R = void, class... A>
    R Call(const A&... args) const;
    // The same, but a Lua error is reported through the environment (logged with its chunk and
    // line) and the default value is returned. `where` names the caller in the log line.
    template <class R = void, class... A>
    R SafeCall(const char* where, const A&... args) const;
};

class LuaTable : public LuaRef {
public:
    LuaTable() = default;
    LuaTable(lua_State* L, int index) : LuaRef(L, index) {}
    explicit LuaTable(const LuaRef& r) : LuaRef(r) {}

    template <class V = LuaRef, class K>
    V Get(const K& key) const;
    template <class K, class V>
    void Set(const K& key, const V& value) const;
    // Follows a dotted path of string keys ("GameMain.Start").
    LuaRef GetPath(const std::string& path) const;
    int Length() const;
};

}  // namespace Engine
