// Runs Lua in an environment and gives back tostring() of its first result, so that tests of the
// script surface compare plain text: "<error> …" where the chunk raised, "<nothing>" where it
// returned nothing.
#pragma once

#include <string>

#include <lua.hpp>

#include "platform/lua/LuaEnv.h"

namespace Tovela::Testing {

inline std::string EvalLua(Engine::LuaEnv& env, const std::string& code) {
    auto r = env.DoString(code, "eval", true);
    if (!r.ok) return "<error> " + r.message;
    if (r.values.empty()) return "<nothing>";
    lua_State* L = env.L();
    r.values[0].Push(L);
    std::string s = luaL_tolstring(L, -1, nullptr);
    lua_pop(L, 2);
    return s;
}

}  // namespace Tovela::Testing
