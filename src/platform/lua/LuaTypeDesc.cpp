/*
 * Looks up a script type's instance members and ancestry by walking the chain of base descriptors,
 * nearest first, so a derived member hides a base member of the same name. Also formats an
 * overload as a signature line and splits comma-separated names.
 */
#include "platform/lua/LuaTypeDesc.h"

namespace Engine {

// With two number parameters named x and y, minArgs 1 and a string result, member F gives "F(x:
// number, y: number?) -> string".
std::string LuaOverload::Signature(const std::string& member) const {
    std::string s = member + "(";
    for (size_t i = 0; i < paramTypes.size(); ++i) {
        if (i) s += ", ";
        if (i < paramNames.size() && !paramNames[i].empty()) s += paramNames[i] + ": ";
        s += paramTypes[i]();
        if (static_cast<int>(i) >= minArgs) s += "?";
    }
    s += ")";
    if (returnType) {
        std::string r = returnType();
        if (!r.empty() && r != "nil") s += " -> " + r;
    }
    return s;
}

// The reference points into the vector, so it holds until the next slot is added to the same list.
LuaMethod& LuaTypeDesc::MethodSlot(std::vector<LuaMethod>& list, const std::string& member) {
    for (auto& m : list)
        if (m.name == member) return m;
    list.push_back(LuaMethod{member, {}, {}});
    return list.back();
}

const LuaMethod* LuaTypeDesc::FindMethod(const std::string& member) const {
    for (const LuaTypeDesc* d = this; d; d = d->base)
        for (auto& m : d->methods)
            if (m.name == member) return &m;
    return nullptr;
}

const LuaProperty* LuaTypeDesc::FindProperty(const std::string& member) const {
    for (const LuaTypeDesc* d = this; d; d = d->base)
        for (auto& p : d->properties)
            if (p.name == member) return &p;
    return nullptr;
}

bool LuaTypeDesc::IsA(const LuaTypeDesc* other) const {
    for (const LuaTypeDesc* d = this; d; d = d->base)
        if (d == other) return true;
    return false;
}

}  // namespace Engine

namespace Engine {

// "a, b" gives a and b; "a,,b" keeps an empty middle name, a trailing comma adds nothing, and null
// gives an empty list.
std::vector<std::string> LuaSplitNames(const char* names) {
    std::vector<std::string> out;
    std::string cur;
    for (const char* p = names; p && *p; ++p) {
        if (*p == ',') {
            out.push_back(cur);
            cur.clear();
        } else if (*p != ' ') {
            cur += *p;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

}  // namespace Engine
