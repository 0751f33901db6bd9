// The per-type field registry: one declaration per type gives its name, a factory and its
// fields by name. Instantiating a template copies components through it, templates and scenes
// stored in bundles are read through it, and the Lua binding layer reaches fields through it.
//
// A type declares its fields with a static member:
//
//   static void Reflect(Engine::TypeBuilder<Spinner>& b) {
//       b.Field("speed", &Spinner::speed).Field("target", &Spinner::target);
//   }
//
// `GameObject::AddComponent<T>` registers T on first use. A type that must be creatable by name
// before any code added it (from a template in a bundle) is registered by its library's
// registration function, which the app calls at start.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace Engine {

class Component;
class Behaviour;

struct FieldValue;
using FieldList = std::vector<FieldValue>;

struct FieldValue {
    using Variant = std::variant<std::monostate, bool, int64_t, double, std::string, Vector2, Vector3,
                                 Vector4, Quaternion, Color, Rect, AnimationCurve, Ref<Object>, FieldList>;
    Variant v;

    FieldValue() = default;
    template <class X>
        requires std::is_constructible_v<Variant, X&&>
    FieldValue(X&& x) : v(std::forward<X>(x)) {}

    template <class X>
    const X* As() const { return std::get_if<X>(&v); }
    bool IsNull() const { return std::holds_alternative<std::monostate>(v); }
};

enum class FieldKind { Bool, Int, Float, String, Vector2, Vector3, Vector4, Quaternion, Color, Rect, Curve, ObjectRef, List };

// Conversion between a field's C++ type and a FieldValue.
template <class V, class = void>
struct FieldTraits;

template <>
struct FieldTraits<bool> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static FieldValue To(bool b) { return b; }
    static bool From(const FieldValue& f, bool& out) {
        if (auto* b = f.As<bool>()) { out = *b; return true; }
        if (auto* i = f.As<int64_t>()) { out = *i != 0; return true; }
        return false;
    }
};

template <class V>
struct FieldTraits<V, std::enable_if_t<(std::is_integral_v<V> && !std::is_same_v<V, bool>) || std::is_enum_v<V>>> {
    static constexpr FieldKind kind = FieldKind::Int;
    static FieldValue To(V x) { return static_cast<int64_t>(x); }
    static bool From(const FieldValue& f, V& out) {
        if (auto* i = f.As<int64_t>()) { out = static_cast<V>(*i); return true; }
        if (auto* d = f.As<double>()) {
            // Outside the range of int64 (or NaN) the conversion is undefined: refuse the value.
            if (!(*d >= -9223372036854775808.0 && *d < 9223372036854775808.0)) return false;
            out = static_cast<V>(static_cast<int64_t>(*d));
            return true;
        }
        if (auto* b = f.As<bool>()) { out = static_cast<V>(*b ? 1 : 0); return true; }
        return false;
    }
};

template <class V>
struct FieldTraits<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static constexpr FieldKind kind = FieldKind::Float;
    static FieldValue To(V x) { return static_cast<double>(x); }
    static bool From(const FieldValue& f, V& out) {
        if (auto* d = f.As<double>()) { out = static_cast<V>(*d); return true; }
        if (auto* i = f.As<int64_t>()) { out = static_cast<V>(*i); return true; }
        return false;
    }
};

template <class V, FieldKind K>
struct PlainFieldTraits {
    static constexpr FieldKind kind = K;
    static FieldValue To(const V& x) { return x; }
    static bool From(const FieldValue& f, V& out) {
        if (auto* x = f.As<V>()) { out = *x; return true; }
        return false;
    }
};
template <> struct FieldTraits<std::string> : PlainFieldTraits<std::string, FieldKind::String> {};
template <> struct FieldTraits<Vector2> : PlainFieldTraits<Vector2, FieldKind::Vector2> {};
template <> struct FieldTraits<Vector3> : PlainFieldTraits<Vector3, FieldKind::Vector3> {};
template <> struct FieldTraits<Vector4> : PlainFieldTraits<Vector4, FieldKind::Vector4> {};
template <> struct FieldTraits<Quaternion> : PlainFieldTraits<Quaternion, FieldKind::Quaternion> {};
template <> struct FieldTraits<Color> : PlainFieldTraits<Color, FieldKind::Color> {};
template <> struct FieldTraits<Rect> : PlainFieldTraits<Rect, FieldKind::Rect> {};
// A curve is stored whole, keys and wrap modes; a copied component gets its own copy.
template <> struct FieldTraits<AnimationCurve> : PlainFieldTraits<AnimationCurve, FieldKind::Curve> {};

// A weak reference to another object (a scene object, a component).
template <class U>
struct FieldTraits<Ref<U>> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static FieldValue To(const Ref<U>& r) { return Ref<Object>(static_cast<Object*>(r.Get())); }
    static bool From(const FieldValue& f, Ref<U>& out) {
        if (f.IsNull()) { out = nullptr; return true; }
        auto* r = f.As<Ref<Object>>();
        if (!r) return false;
        if (!r->Get()) { out = nullptr; return true; }
        U* u = dynamic_cast<U*>(r->Get());
        if (!u) return false;
        out = u;
        return true;
    }
};

// A strong reference to an asset (a sprite, a texture, a clip) that the field keeps alive.
template <class U>
struct FieldTraits<std::shared_ptr<U>, std::enable_if_t<std::is_base_of_v<Object, U>>> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static FieldValue To(const std::shared_ptr<U>& p) { return Ref<Object>(static_cast<Object*>(p.get())); }
    static bool From(const FieldValue& f, std::shared_ptr<U>& out) {
        if (f.IsNull()) { out = nullptr; return true; }
        auto* r = f.As<Ref<Object>>();
        if (!r) return false;
        if (!r->Get()) { out = nullptr; return true; }
        auto p = std::dynamic_pointer_cast<U>(r->Get()->shared_from_this());
        if (!p) return false;
        out = std::move(p);
        return true;
    }
};

template <class E>
struct FieldTraits<std::vector<E>> {
    static constexpr FieldKind kind = FieldKind::List;
    static FieldValue To(const std::vector<E>& xs) {
        FieldList list;
        list.reserve(xs.size());
        for (auto& x : xs) list.push_back(FieldTraits<E>::To(x));
        return list;
    }
    static bool From(const FieldValue& f, std::vector<E>& out) {
        auto* list = f.As<FieldList>();
        if (!list) return false;
        std::vector<E> xs(list->size());
        for (size_t i = 0; i < list->size(); ++i)
            if (!FieldTraits<E>::From((*list)[i], xs[i])) return false;
        out = std::move(xs);
        return true;
    }
};

struct FieldInfo {
    std::string name;
    FieldKind kind;
    std::function<FieldValue(const Object&)> get;
    // False when the value has the wrong type for the field.
    std::function<bool(Object&, const FieldValue&)> set;
};

struct TypeInfo {
    std::string name;      // short class name, without namespace: "GameLaunch"
    std::string fullName;  // with namespace: "Tovela::GameLaunch"
    std::type_index type = typeid(void);
    const TypeInfo* base = nullptr;
    std::function<std::shared_ptr<Component>()> create;  // empty for abstract or non-component types
    std::vector<FieldInfo> fields;

    // Searches this type, then its bases.
    const FieldInfo* FindField(std::string_view fieldName) const;
    // Own fields after those of the bases.
    std::vector<const FieldInfo*> AllFields() const;
    bool IsA(const TypeInfo& other) const;
};

std::string DemangledName(const std::type_info& t);
std::string ShortTypeName(const std::string& fullName);

template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class B>
    TypeBuilder& Base();

    // `C` is T or one of its bases, so inherited members can be declared on the derived type.
    template <class V, class C>
        requires std::is_base_of_v<C, T>
    TypeBuilder& Field(const char* name, V C::*member) {
        info_.fields.push_back(FieldInfo{
            name, FieldTraits<V>::kind,
            [member](const Object& o) { return FieldTraits<V>::To(static_cast<const T&>(o).*member); },
            [member](Object& o, const FieldValue& f) {
                return FieldTraits<V>::From(f, static_cast<T&>(o).*member);
            }});
        return *this;
    }

    // A field reached through a getter and a setter.
    template <class G, class S>
    TypeBuilder& Property(const char* name, G getter, S setter) {
        using V = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
        info_.fields.push_back(FieldInfo{
            name, FieldTraits<V>::kind,
            [getter](const Object& o) { return FieldTraits<V>::To(std::invoke(getter, static_cast<const T&>(o))); },
            [setter](Object& o, const FieldValue& f) {
                V value{};
                if (!FieldTraits<V>::From(f, value)) return false;
                std::invoke(setter, static_cast<T&>(o), value);
                return true;
            }});
        return *this;
    }

private:
    TypeInfo& info_;
};

class TypeRegistry {
public:
    template <class T>
    static const TypeInfo& Register();

    static const TypeInfo* Find(std::string_view name);  // short or full name
    static const TypeInfo* Find(std::type_index type);
    static const TypeInfo* FindFor(const Object& object);  // the registered type of an object
    static std::vector<const TypeInfo*> All();

private:
    static TypeInfo* Lookup(std::type_index type);
    static TypeInfo& Insert(std::type_index type, const std::string& fullName);
};

template <class T>
concept Reflectable = requires(TypeBuilder<T>& b) { T::Reflect(b); };

template <class T>
const TypeInfo& TypeRegistry::Register() {
    if (auto* existing = Lookup(typeid(T))) return *existing;
    TypeInfo& info = Insert(typeid(T), DemangledName(typeid(T)));
    if constexpr (std::is_base_of_v<Component, T> && std::is_default_constructible_v<T> &&
                  !std::is_abstract_v<T>) {
        info.create = [] { return std::static_pointer_cast<Component>(std::make_shared<T>()); };
    }
    TypeBuilder<T> builder(info);
    if constexpr (Reflectable<T>) T::Reflect(builder);
    // A type that declares no base still is a behaviour or a component: scripts reach its
    // object, transform and switch, and a lookup by "Behaviour" finds it.
    if (!info.base) {
        if constexpr (std::is_base_of_v<Behaviour, T> && !std::is_same_v<Behaviour, T>)
            info.base = &Register<std::conditional_t<true, Behaviour, T>>();
        else if constexpr (std::is_base_of_v<Component, T> && !std::is_same_v<Component, T>)
            info.base = &Register<std::conditional_t<true, Component, T>>();
    }
    return info;
}

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
    info_.base = &TypeRegistry::Register<B>();
    return *this;
}

}  // namespace Engine
