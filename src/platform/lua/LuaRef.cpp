/*
 * Holds Lua values for native code by storing them in the Lua registry under an integer that all
 * copies share through one slot. Destroying the last copy only queues that integer, and
 * `LuaEnv::Tick` frees it later. The protected call here joins message and traceback into one
 * string inside the handler and splits them again once the call has failed.
 */
#include "platform/lua/LuaRef.h"

#include <lua.hpp>

namespace Engine {

int LuaRef::TracebackHandler(lua_State* L) {
    const char* msg = nullptr;
    if (lua_type(L, 1) == LUA_TSTRING) {
        msg = lua_tostring(L, 1);
    } else {
        // Handles error objects such as tables, using `__tostring` if there is one. The text stays
        // on the stack, which keeps `msg` valid.
        msg = luaL_tolstring(L, 1, nullptr);
    }
    luaL_traceback(L, L, msg, 1);
    return 1;
}

void LuaRef::TakeError(lua_State* L, std::string& message, std::string& traceback) {
    std::string all = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
    lua_pop(L, 1);
    // "a.lua:3: boom", a newline and "stack traceback:…" split at that newline, which goes into
    // neither part. An error without the marker, such as running out of memory, where Lua skips
    // the handler, is all message.
    auto at = all.find("\nstack traceback:");
    if (at == std::string::npos) {
        message = all;
        traceback.clear();
    } else {
        message = all.substr(0, at);
        traceback = all.substr(at + 1);
    }
}

LuaRef::Slot::~Slot() {
    // After disposal nothing is queued, as the registry goes away with the state.
    if (core && core->alive()) core->QueueUnref(ref);
}

LuaRef::LuaRef(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return;
    lua_pushvalue(L, index);
    // Pops the pushed copy, leaving the caller's stack as it was.
    int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    LuaStateCore* raw = LuaStateCore::From(L);
    // The core is owned by its environment; references share ownership through the alias that
    // the environment keeps in the state's extra space.
    slot_ = std::make_shared<Slot>();
    slot_->core = raw->shared_from_this();
    slot_->ref = ref;
}

bool LuaRef::valid() const { return slot_ && slot_->core && slot_->core->alive(); }

lua_State* LuaRef::state() const { return valid() ? slot_->core->state() : nullptr; }

void LuaRef::Push(lua_State* L) const {
    if (!valid()) {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, slot_->ref);
}

int LuaRef::type() const {
    lua_State* L = state();
    if (!L) return LUA_TNIL;
    Push(L);
    int t = lua_type(L, -1);
    lua_pop(L, 1);
    return t;
}

bool LuaRef::operator==(const LuaRef& other) const {
    lua_State* L = state();
    // Two empty references are equal; values from different states never are.
    if (!L || L != other.state()) return !valid() && !other.valid();
    Push(L);
    other.Push(L);
    bool eq = lua_rawequal(L, -1, -2);
    lua_pop(L, 2);
    return eq;
}

bool LuaRef::ProtectedCall(lua_State* L, int nargs, int nresults, std::string& message,
                           std::string& traceback) {
    // With two arguments and the top at 7, the function is at 5. The handler takes 5 and moves it
    // to 6; removing the handler later drops the results back to start at 5.
    int funcIndex = lua_gettop(L) - nargs;
    lua_pushcfunction(L, TracebackHandler);
    lua_insert(L, funcIndex);
    // Marks a call as running, so a script that disposes of its own environment does not have the
    // state closed under it.
    LuaCallScope scope(LuaStateCore::From(L));
    int rc = lua_pcall(L, nargs, nresults, funcIndex);
    lua_remove(L, funcIndex);
    if (rc == LUA_OK) return true;
    TakeError(L, message, traceback);
    return false;
}

void LuaRef::PushRaw(lua_State* L) const { lua_rawgeti(L, LUA_REGISTRYINDEX, slot_->ref); }

LuaRef LuaTable::GetPath(const std::string& path) const {
    lua_State* L = state();
    if (!L) return {};
    Push(L);
    size_t start = 0;
    // "GameMain.Start" finds the dot at 8, reads "GameMain", then continues from 9 with "Start".
    // Each value replaces its parent on the stack, so one pop at the end is enough.
    while (start <= path.size()) {
        size_t dot = path.find('.', start);
        std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            return {};
        }
        lua_getfield(L, -1, key.c_str());
        lua_remove(L, -2);
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    LuaRef r(L, -1);
    lua_pop(L, 1);
    return r;
}

int LuaTable::Length() const {
    lua_State* L = state();
    if (!L) return 0;
    Push(L);
    // The raw length ignores a `__len` metamethod.
    int n = static_cast<int>(lua_rawlen(L, -1));
    lua_pop(L, 1);
    return n;
}

}  // namespace Engine
