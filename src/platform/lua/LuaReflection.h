// The reflection fallback: fields of the engine's field registry (TypeInfo) as script
// properties. Values convert through the registry's variant: numbers, strings, vectors,
// colours, object references and lists.
#pragma once

#include "platform/engine/TypeRegistry.h"
#include "platform/lua/LuaTypeDesc.h"

struct lua_State;

namespace Engine {

class LuaReflection {
public:
    // Adds one property per own field of `info` (the base's fields come with the base type).
    static void AddFieldProperties(LuaTypeDesc& desc, const TypeInfo& info);
    static void Push(lua_State* L, const FieldValue& value);
    // False when the Lua value has no field form (a function, a foreign userdata).
    static bool Read(lua_State* L, int index, FieldValue& out);
    // Reads or writes a field of `object` by name; false when the type has no such field.
    static bool GetField(lua_State* L, Object& object, const char* name);
    // 1 set, 0 no such field, -1 the value has the wrong type.
    static int SetField(lua_State* L, Object& object, const char* name, int index);
};

}  // namespace Engine
