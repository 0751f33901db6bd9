// Runs Lua in an environment and gives back tostring() of its first result, so that tests of the
// script surface compare plain text: "<error> …" where the chunk raised, "<nothing>" where it
// returned nothing.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

#include "platform/lua/LuaEnv.h"

namespace Tovela::Testing {

inline std::string EvalLua(Engine::LuaEnv& env, const std::string& code, const char* chunkName = "eval") {
    auto r = env.DoString(code, chunkName, true);
    if (!r.ok) return "<error> " + r.message;
    if (r.values.empty()) return "<nothing>";
    lua_State* L = env.L();
    r.values[0].Push(L);
    size_t length = 0;
    const char* s = luaL_tolstring(L, -1, &length);
    std::string out(s, length);  // by its length: binary strings hold zero bytes
    lua_pop(L, 2);
    return out;
}

// The same for a chunk that must succeed: a chunk that raises fails the calling test.
inline std::string RunLua(Engine::LuaEnv& env, const std::string& code, const char* chunkName = "eval") {
    std::string out = EvalLua(env, code, chunkName);
    EXPECT_NE(out.rfind("<error> ", 0), 0u) << code << "\n" << out;
    return out;
}

}  // namespace Tovela::Testing
