// rapidjson.decode on any bytes: it must return a value or nil and a message, never raise or
// crash; what it returns must encode again.
#include <cstdint>
#include <cstdlib>

#include <lua.hpp>

#include "platform/lua/RapidJsonModule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static lua_State* L = [] {
        lua_State* s = luaL_newstate();
        luaL_openlibs(s);
        luaL_requiref(s, "rapidjson", Engine::RapidJsonModule::Open, 1);
        lua_pop(s, 1);
        return s;
    }();
    int top = lua_gettop(L);
    lua_getglobal(L, "rapidjson");
    lua_getfield(L, -1, "decode");
    lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
    if (lua_pcall(L, 1, 2, 0) != LUA_OK) abort();  // decode never raises
    if (lua_isnil(L, -2)) {
        if (!lua_isstring(L, -1)) abort();
    } else {
        lua_getfield(L, top + 1, "encode");
        lua_pushvalue(L, -3);
        // A decoded value is always encodable, except for floats JSON reads as infinity: none.
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) abort();
    }
    lua_settop(L, top);
    lua_gc(L, LUA_GCSTEP, 0);
    return 0;
}
