// The runtime half of the binding layer: it turns descriptors into metatables and type tables
// inside one Lua state, dispatches calls to overloads, and installs the `Engine` and `Tovela`
// namespaces whose type tables are built on first use.
//
// Errors raised to scripts name the type and the member; a call that fits no overload also
// lists the overloads.
#pragma once

struct lua_State;

namespace Engine {

class LuaTypeDesc;

class LuaBinder {
public:
    // Installs the namespaces, the object cache and the helpers into a fresh state.
    static void Install(lua_State* L);
    // Pushes the instance metatable of `desc`, building it on first use.
    static void PushMetatable(lua_State* L, const LuaTypeDesc* desc);
    // Pushes the type table (`Engine.Vector3`), building it on first use.
    static void PushTypeTable(lua_State* L, const LuaTypeDesc* desc);
    // Forgets engine objects that no longer exist, at most `budget` per call.
    static void SweepDestroyed(lua_State* L, int budget);
    // "Engine.GameObject", "destroyed Engine.GameObject", "number", … for error messages.
    static const char* DescribeValue(lua_State* L, int index, char* buf, int size);
};

}  // namespace Engine
