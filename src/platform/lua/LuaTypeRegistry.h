// The binding configuration: every script-visible type, registered once per process by the
// subsystems' registration functions, before the first environment is created. Environments read
// it lazily (a type table is built on the first `Engine.X` / `Tovela.X`), and the script API
// reference is generated from the same list.
//
// Engine component types that nobody registered are still reachable: their descriptor is made on
// demand from the engine's field registry (the reflection fallback), with their fields as
// properties and the registered base's members inherited.
#pragma once

#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/lua/LuaTypeDesc.h"

namespace Engine {

struct TypeInfo;

class LuaTypeRegistry {
public:
    // Creates the descriptor of a new type. Registering a type twice is a programmer error.
    static LuaTypeDesc& Add(std::type_index type, const std::string& ns, const std::string& name);
    static LuaTypeDesc* Find(std::type_index type);
    // A descriptor for a type nobody registered (not listed, replaced by a later registration).
    static LuaTypeDesc& AddOpaque(std::type_index type, const std::string& ns, const std::string& name);
    static LuaTypeDesc* Find(const std::string& ns, const std::string& name);
    // The descriptor for an engine type of the field registry, registered or made from it.
    static LuaTypeDesc* ForEngineType(const TypeInfo* info);
    // Registered types in registration order (reflective ones made on demand are not listed).
    static const std::vector<LuaTypeDesc*>& All();

    // The script type name of a native type for the reference ("Engine.Vector3", or "any").
    static std::string ScriptName(std::type_index type);

private:
    struct State {
        std::vector<std::unique_ptr<LuaTypeDesc>> owned;
        std::vector<LuaTypeDesc*> registered;
        std::unordered_map<std::type_index, LuaTypeDesc*> byType;
        std::unordered_map<std::string, LuaTypeDesc*> byName;
    };
    static State& S();
};

}  // namespace Engine
