/*
 * Carries engine field values to Lua and back, using the engine's type registry. Fields are
 * reached either as properties added to a type description in advance, or by name through a lookup
 * on the object's type at the time of access. Both ways convert through `Push` and `Read`, and the
 * field's own setter has the last word on whether a converted value is accepted. A new kind of
 * field value therefore has to be known to both conversions as well as to the two kind switches.
 */
#include "platform/lua/LuaReflection.h"

#include <lua.hpp>

#include "platform/lua/LuaStack.h"

namespace Engine {

namespace {

std::string KindName(FieldKind k) {
    switch (k) {
        case FieldKind::Bool: return "boolean";
        case FieldKind::Int: return "integer";
        case FieldKind::Float: return "number";
        case FieldKind::String: return "string";
        case FieldKind::Vector2: return "Engine.Vector2";
        case FieldKind::Vector3: return "Engine.Vector3";
        case FieldKind::Vector4: return "Engine.Vector4";
        case FieldKind::Quaternion: return "Engine.Quaternion";
        case FieldKind::Color: return "Engine.Color";
        case FieldKind::Rect: return "Engine.Rect";
        case FieldKind::Curve: return "Engine.AnimationCurve";
        case FieldKind::ObjectRef: return "Engine.Object";
        // The kind alone says nothing about the elements, so the list is typed loosely.
        case FieldKind::List: return "any[]";
    }
    return "any";
}

// Reference type names are per kind; the getter returns a function pointer, so one per kind.
template <FieldKind K>
std::string KindNameOf() {
    return KindName(K);
}

// A property stores a plain function pointer, which cannot carry the kind along. The switch turns
// the run-time kind into a function with that kind compiled in. A kind missing here yields
// nullptr, while `KindName` would answer "any", so the two switches have to be extended together.
std::string (*KindNameFn(FieldKind k))() {
    switch (k) {
        case FieldKind::Bool: return &KindNameOf<FieldKind::Bool>;
        case FieldKind::Int: return &KindNameOf<FieldKind::Int>;
        case FieldKind::Float: return &KindNameOf<FieldKind::Float>;
        case FieldKind::String: return &KindNameOf<FieldKind::String>;
        case FieldKind::Vector2: return &KindNameOf<FieldKind::Vector2>;
        case FieldKind::Vector3: return &KindNameOf<FieldKind::Vector3>;
        case FieldKind::Vector4: return &KindNameOf<FieldKind::Vector4>;
        case FieldKind::Quaternion: return &KindNameOf<FieldKind::Quaternion>;
        case FieldKind::Color: return &KindNameOf<FieldKind::Color>;
        case FieldKind::Rect: return &KindNameOf<FieldKind::Rect>;
        case FieldKind::Curve: return &KindNameOf<FieldKind::Curve>;
        case FieldKind::ObjectRef: return &KindNameOf<FieldKind::ObjectRef>;
        case FieldKind::List: return &KindNameOf<FieldKind::List>;
    }
    return nullptr;
}

class FieldGetter : public LuaGetter {
public:
    explicit FieldGetter(const FieldInfo* f) : f_(f) {}
    int Get(lua_State* L, void* self) const override {
        // The cast from `void*` adjusts nothing, so `self` has to be the address of the Object
        // itself.
        LuaReflection::Push(L, f_->get(*static_cast<Object*>(self)));
        return 1;
    }

private:
    const FieldInfo* f_;
};

class FieldSetter : public LuaSetter {
public:
    explicit FieldSetter(const FieldInfo* f) : f_(f) {}
    bool Set(lua_State* L, void* self, int index) const override {
        FieldValue v;
        // False covers both a Lua value with no field equivalent and a value the field refuses;
        // the caller cannot tell them apart.
        if (!LuaReflection::Read(L, index, v)) return false;
        return f_->set(*static_cast<Object*>(self), v);
    }

private:
    const FieldInfo* f_;
};

}  // namespace

void LuaReflection::AddFieldProperties(LuaTypeDesc& desc, const TypeInfo& info) {
    for (auto& f : info.fields) {
        // Getter and setter keep the address of the entry inside `info.fields`, so that container
        // must neither go away nor move its elements while the description is in use.
        desc.properties.push_back(LuaProperty{f.name, std::make_unique<FieldGetter>(&f),
                                              std::make_unique<FieldSetter>(&f), KindNameFn(f.kind), {}, nullptr, true});
    }
}

void LuaReflection::Push(lua_State* L, const FieldValue& value) {
    // The branch is picked at compile time for each alternative the value can hold. Anything that
    // is not empty, an object reference or a list goes to `LuaPush`, which must support that type.
    std::visit(
        [L](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                lua_pushnil(L);
            } else if constexpr (std::is_same_v<V, Ref<Object>>) {
                LuaPushPointer(L, v.Get());
            } else if constexpr (std::is_same_v<V, FieldList>) {
                lua_createtable(L, static_cast<int>(v.size()), 0);
                // Lists shift from base 0 to base 1: `v[0]` lands in `t[1]`. Nested lists recurse,
                // and an empty element becomes nil, leaving a hole in the table.
                for (size_t i = 0; i < v.size(); ++i) {
                    Push(L, v[i]);
                    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
                }
            } else {
                LuaPush(L, v);
            }
        },
        value.v);
}

bool LuaReflection::Read(lua_State* L, int index, FieldValue& out) {
    // Elements are read with index -1, which would point elsewhere after the next push. With the
    // top at 5, -1 becomes 5 and still names the table when its first element is pushed at 6.
    index = lua_absindex(L, index);
    switch (lua_type(L, index)) {
        case LUA_TNIL:
        // Nil is read successfully as an empty value; whether a field takes it is up to its
        // setter.
        case LUA_TNONE: out = FieldValue(); return true;
        case LUA_TBOOLEAN: out = FieldValue(lua_toboolean(L, index) != 0); return true;
        case LUA_TNUMBER:
            // The Lua subtype decides, not the field's kind: 3 arrives as an integer and 3.0 as a
            // double.
            if (lua_isinteger(L, index)) out = FieldValue(static_cast<int64_t>(lua_tointeger(L, index)));
            else out = FieldValue(static_cast<double>(lua_tonumber(L, index)));
            return true;
        case LUA_TSTRING: out = FieldValue(LuaConv<std::string>::Get(L, index)); return true;
        case LUA_TTABLE: {
            FieldList list;
            // Only the sequence part is read: string keys are ignored, and a table with holes may
            // end at one of them.
            lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, index));
            for (lua_Integer i = 1; i <= n; ++i) {
                lua_rawgeti(L, index, i);
                FieldValue item;
                bool ok = Read(L, -1, item);
                // Popped before the result is checked, so the early return leaves the stack
                // balanced. One unreadable element fails the whole table, and `out` keeps its old
                // value.
                lua_pop(L, 1);
                if (!ok) return false;
                list.push_back(std::move(item));
            }
            out = FieldValue(std::move(list));
            return true;
        }
        case LUA_TUSERDATA: {
            LuaBox* box = LuaToBox(L, index);
            if (!box) return false;
            if (box->kind == LuaBoxKind::Engine) {
                // The reference is stored as a plain Object whatever its registered type, so a
                // type check can only happen in the field's setter.
                out = FieldValue(Ref<Object>(static_cast<LuaHandleBox*>(box)->ref.Get()));
                return true;
            }
// Each use tries one type and returns from `Read` on a match. A value type not listed below is
// refused, even if scripts can hold it.
#define TOVELA_READ_VALUE(T) \
    if (auto* p = LuaBoxGet<T>(box)) { out = FieldValue(*p); return true; }
            TOVELA_READ_VALUE(Vector2)
            TOVELA_READ_VALUE(Vector3)
            TOVELA_READ_VALUE(Vector4)
            TOVELA_READ_VALUE(Quaternion)
            TOVELA_READ_VALUE(Color)
            TOVELA_READ_VALUE(Rect)
            TOVELA_READ_VALUE(AnimationCurve)
#undef TOVELA_READ_VALUE
            return false;
        }
        // Functions, coroutines and light userdata have no field form.
        default: return false;
    }
}

bool LuaReflection::GetField(lua_State* L, Object& object, const char* name) {
    const TypeInfo* info = TypeRegistry::FindFor(object);
    const FieldInfo* f = info ? info->FindField(name) : nullptr;
    // Pushes nothing on a miss, so the caller can carry on with an unchanged stack; on success
    // exactly one value is added.
    if (!f) return false;
    Push(L, f->get(object));
    return true;
}

// Returns 0 when the type has no such field, 1 when the value was stored, and -1 when the field
// exists but the value was unreadable or refused. Assigning a function to an existing field gives
// -1, because `Read` rejects it before the setter runs.
int LuaReflection::SetField(lua_State* L, Object& object, const char* name, int index) {
    const TypeInfo* info = TypeRegistry::FindFor(object);
    const FieldInfo* f = info ? info->FindField(name) : nullptr;
    if (!f) return 0;
    FieldValue v;
    if (!Read(L, index, v)) return -1;
    return f->set(object, v) ? 1 : -1;
}

}  // namespace Engine
