/*
 * Keeps one process-wide set of script type descriptors, indexed by native type and by script
 * name. A descriptor comes from explicit registration, from a request for an opaque placeholder,
 * or on demand from the engine's field registry. A later registration turns either of the last two
 * into a full one at the same address. Lookup by type reads the index alone, while lookup by name
 * may create a descriptor.
 */
#include "platform/lua/LuaTypeRegistry.h"

#include <cassert>

#include <lua.hpp>

#include "platform/engine/TypeRegistry.h"
#include "platform/lua/LuaReflection.h"

namespace Engine {

// Built on first use, so it exists however early the first caller runs.
LuaTypeRegistry::State& LuaTypeRegistry::S() {
    static State s;
    return s;
}

LuaTypeDesc& LuaTypeRegistry::Add(std::type_index type, const std::string& ns, const std::string& name) {
    State& s = S();
    if (auto it = s.byType.find(type); it != s.byType.end() && (it->second->opaque || it->second->reflective)) {
        // Converted in place, so pointers cached in type slots stay valid.
        LuaTypeDesc* d = it->second;
        // Must come before the reset below, which wipes the old name. An opaque descriptor has no
        // name entry to remove.
        if (!d->opaque) s.byName.erase(d->FullName());
        *d = LuaTypeDesc();
        d->ns = ns;
        d->name = name;
        d->type = type;
        assert(!s.byName.count(ns + "." + name) && "script type name used twice");
        s.byName[ns + "." + name] = d;
        // Neither earlier form was put in this list, so the type appears in it once.
        s.registered.push_back(d);
        return *d;
    }
    assert(!s.byType.count(type) && "type registered twice for scripts");
    assert(!s.byName.count(ns + "." + name) && "script type name used twice");
    auto desc = std::make_unique<LuaTypeDesc>();
    desc->ns = ns;
    desc->name = name;
    desc->type = type;
    LuaTypeDesc* raw = desc.get();
    s.owned.push_back(std::move(desc));
    s.registered.push_back(raw);
    s.byType[type] = raw;
    s.byName[ns + "." + name] = raw;
    return *raw;
}

LuaTypeDesc& LuaTypeRegistry::AddOpaque(std::type_index type, const std::string& ns, const std::string& name) {
    State& s = S();
    auto desc = std::make_unique<LuaTypeDesc>();
    desc->ns = ns;
    desc->name = name;
    desc->type = type;
    desc->opaque = true;
    LuaTypeDesc* raw = desc.get();
    s.owned.push_back(std::move(desc));
    // Indexed by type alone, so lookup by name does not find it.
    s.byType[type] = raw;
    return *raw;
}

LuaTypeDesc* LuaTypeRegistry::Find(std::type_index type) {
    auto& m = S().byType;
    auto it = m.find(type);
    return it == m.end() ? nullptr : it->second;
}

// The field registry takes Engine types by bare name and others with their namespace: ("Tovela",
// "Door") is looked up there as "Tovela::Door".
LuaTypeDesc* LuaTypeRegistry::Find(const std::string& ns, const std::string& name) {
    auto& m = S().byName;
    auto it = m.find(ns + "." + name);
    if (it != m.end()) return it->second;
    // An engine type known to the field registry but not registered for scripts.
    const TypeInfo* info = TypeRegistry::Find(ns == "Engine" ? name : ns + "::" + name);
    if (!info) return nullptr;
    LuaTypeDesc* d = ForEngineType(info);
    // The native type may already be registered under another script name; it must not answer to
    // this one too.
    return d && d->ns == ns && d->name == name ? d : nullptr;
}

LuaTypeDesc* LuaTypeRegistry::ForEngineType(const TypeInfo* info) {
    if (!info) return nullptr;
    // An existing descriptor of whatever origin wins, which keeps one per native type.
    if (auto* d = Find(info->type)) return d;
    State& s = S();
    auto desc = std::make_unique<LuaTypeDesc>();
    std::string full = info->fullName;
    // A search limited to position 0 is a prefix test: "Tovela::Door" goes to Tovela, any other
    // name to Engine.
    desc->ns = full.rfind("Tovela::", 0) == 0 ? "Tovela" : "Engine";
    desc->name = info->name;
    desc->type = info->type;
    desc->kind = LuaBoxKind::Engine;
    desc->reflective = true;
    desc->engineType = info;
    // Missing ancestors are made first by recursion. A type without a base goes under the
    // descriptor of Object, if there is one.
    desc->base = info->base ? ForEngineType(info->base) : Find(typeid(Object));
    if (desc->base == desc.get()) desc->base = nullptr;
    // Engine objects are reached through Object*, so the base cast is the identity.
    desc->toBase = [](void* p) { return p; };
    LuaReflection::AddFieldProperties(*desc, *info);
    LuaTypeDesc* raw = desc.get();
    s.owned.push_back(std::move(desc));
    s.byType[info->type] = raw;
    s.byName[raw->FullName()] = raw;
    return raw;
}

const std::vector<LuaTypeDesc*>& LuaTypeRegistry::All() { return S().registered; }

std::string LuaTypeRegistry::ScriptName(std::type_index type) {
    if (auto* d = Find(type)) return d->isEnum ? "integer" : d->FullName();
    // Asking for the name of an engine type that has no descriptor yet creates one.
    if (auto* info = TypeRegistry::Find(type)) return ForEngineType(info)->FullName();
    return "any";
}

}  // namespace Engine
