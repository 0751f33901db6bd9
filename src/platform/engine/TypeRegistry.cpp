/*
 * Keeps the process-wide table of reflected types and answers lookups by C++ type, by name and by
 * inheritance. Insert enters each new type into three views at once: a map by type that owns the
 * TypeInfo, a map by name, and a list in registration order. The TypeInfo objects sit on the heap,
 * so references and base pointers to them stay good while the containers grow.
 */
#include "platform/engine/TypeRegistry.h"

#include <cxxabi.h>

#include <cstdlib>
#include <map>
#include <unordered_map>

namespace Engine {

namespace {
struct Registry {
    std::unordered_map<std::type_index, std::unique_ptr<TypeInfo>> byType;
    std::map<std::string, TypeInfo*, std::less<>> byName;
    std::vector<TypeInfo*> ordered;
};
// Built on first use, so a registration made during static initialization still finds a
// constructed registry.
Registry& Reg() {
    static Registry r;
    return r;
}
}  // namespace

std::string DemangledName(const std::type_info& t) {
    int status = 0;
    char* d = abi::__cxa_demangle(t.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : t.name();
    std::free(d);
    return out;
}

std::string ShortTypeName(const std::string& fullName) {
    // Template arguments may hold "::" themselves; cut at the last separator before any '<'.
    size_t end = fullName.find('<');
    std::string head = fullName.substr(0, end);
    // For "A::B<C::D>" the head is "A::B", pos is 1 and the result is "B<C::D>". Without a '<' the
    // head is the whole name.
    size_t pos = head.rfind("::");
    return pos == std::string::npos ? fullName : fullName.substr(pos + 2);
}

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f.name == fieldName) return &f;
    return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const FieldInfo*> out;
    if (base) out = base->AllFields();
    for (auto& f : fields) {
        bool shadowed = false;
        for (auto*& existing : out)
            if (existing->name == f.name) {
                // The derived field takes the slot of the base field it hides, so a name appears
                // once, at the base's position.
                existing = &f;
                shadowed = true;
            }
        if (!shadowed) out.push_back(&f);
    }
    return out;
}

bool TypeInfo::IsA(const TypeInfo& other) const {
    for (const TypeInfo* t = this; t; t = t->base)
        if (t == &other) return true;
    return false;
}

TypeInfo* TypeRegistry::Lookup(std::type_index type) {
    auto& r = Reg();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second.get();
}

TypeInfo& TypeRegistry::Insert(std::type_index type, const std::string& fullName) {
    auto& r = Reg();
    auto info = std::make_unique<TypeInfo>();
    info->type = type;
    info->fullName = fullName;
    info->name = ShortTypeName(fullName);
    TypeInfo* raw = info.get();
    // Register calls Insert only after Lookup found nothing. The type must be new, because `raw`
    // is good only if the map takes ownership here.
    r.byType.emplace(type, std::move(info));
    r.byName.emplace(raw->fullName, raw);
    r.byName.emplace(raw->name, raw);  // the first registration of a short name keeps it
    r.ordered.push_back(raw);
    return *raw;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) {
    auto& r = Reg();
    auto it = r.byName.find(name);
    if (it != r.byName.end()) return it->second;
    // Dotted script-style names ("Tovela.GameLaunch") are accepted too.
    std::string colons(name);
    // One character becomes two, so the search resumes at p + 2: "A.B" turns into "A::B".
    for (size_t p = colons.find('.'); p != std::string::npos; p = colons.find('.', p + 2)) colons.replace(p, 1, "::");
    it = r.byName.find(colons);
    return it == r.byName.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) { return Lookup(type); }

const TypeInfo* TypeRegistry::FindFor(const Object& object) { return Lookup(typeid(object)); }

std::vector<const TypeInfo*> TypeRegistry::All() {
    auto& r = Reg();
    return {r.ordered.begin(), r.ordered.end()};
}

}  // namespace Engine
