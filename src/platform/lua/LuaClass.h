// Registering a native type for scripts, once per type:
//
//   LuaClass<ByteBuffer>("Tovela", "ByteBuffer")
//       .Constructor<>()
//       .Constructor<std::vector<uint8_t>>()
//       .Method("WriteInt", &ByteBuffer::WriteInt)
//       .Method("ReadString", &ByteBuffer::ReadString)
//       .Property("size", &ByteBuffer::size);
//
// Methods with the same name are overloads, tried in registration order: the first whose
// argument count and types fit is called. Lambdas serve where a member is overloaded in C++ or
// needs adapting; for instance members their first parameter is the object. Parameter names for
// the reference are given as one comma-separated string.
//
// Scripts then see `Tovela.ByteBuffer()` (constructor), `buf:WriteInt(1)` (method),
// `buf.size` (property), `Tovela.ByteBuffer.Something` (static members).
#pragma once

#include <string>
#include <type_traits>

#include "platform/engine/Component.h"
#include "platform/lua/LuaCall.h"

namespace Engine {

std::vector<std::string> LuaSplitNames(const char* names);

template <class T>
class LuaClass {
public:
    LuaClass(const char* ns, const char* name, const char* doc = "")
        : d_(LuaTypeRegistry::Add(typeid(T), ns, name)) {
        LuaTypeSlot<T>::desc = &d_;
        d_.doc = doc;
        if constexpr (std::is_base_of_v<Component, T>) {
            // A component type scripts can name is one content can name too: registering it
            // for scripts also makes it creatable by name from templates and scenes.
            d_.kind = LuaBoxKind::Engine;
            d_.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
            d_.engineType = &TypeRegistry::Register<T>();
        } else if constexpr (std::is_base_of_v<Object, T>) {
            d_.kind = LuaBoxKind::Engine;
            d_.fromObject = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
            if (auto* info = TypeRegistry::Find(typeid(T))) d_.engineType = info;
        } else if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
            d_.valueSize = sizeof(T);
            d_.valueAlign = alignof(T);
            // Trivial values (vectors, colours) need no finalizer, which keeps the collector fast.
            if constexpr (!std::is_trivially_destructible_v<T>) d_.destroyValue = [](void* p) { static_cast<T*>(p)->~T(); };
        }
    }

    template <class B>
    LuaClass& Base() {
        static_assert(std::is_base_of_v<B, T>);
        d_.base = LuaDescOf<B>();
        d_.toBase = [](void* p) -> void* { return static_cast<B*>(static_cast<T*>(p)); };
        return *this;
    }

    // Objects of this type are copied into scripts (vectors, colours, records).
    LuaClass& Value() {
        d_.kind = LuaBoxKind::Value;
        return *this;
    }
    // Marks a type the reference lists as reached through the reflection fallback.
    LuaClass& Reflective() {
        d_.reflective = true;
        return *this;
    }
    // A type with only static members (a service, a helper namespace).
    LuaClass& Static() {
        d_.isStaticClass = true;
        return *this;
    }
    // Frame tasks started from scripts may yield objects of this type and wait for IsDone().
    LuaClass& Awaitable() {
        d_.isDone = [](void* p) -> bool { return static_cast<T*>(p)->IsDone(); };
        return *this;
    }
    // Lets the engine's field registry entry of this type serve members not registered here.
    LuaClass& EngineFields() {
        d_.engineType = &TypeRegistry::Register<T>();
        return *this;
    }

    template <class... A>
    LuaClass& Constructor(const char* names = "") {
        static_assert(!std::is_base_of_v<Object, T>, "engine objects are created by their factories");
        if constexpr (std::is_copy_constructible_v<T>) {
            if (d_.kind == LuaBoxKind::Value) return Factory([](A... a) { return T(std::forward<A>(a)...); }, names);
        }
        return Factory([](A... a) { return std::make_shared<T>(std::forward<A>(a)...); }, names);
    }
    // A constructor written as a function returning T, std::shared_ptr<T> or T*.
    template <class F>
    LuaClass& Factory(F f, const char* names = "") {
        auto ov = LuaMakeStaticOverload(std::move(f));
        ov->paramNames = LuaSplitNames(names);
        d_.constructor.name = d_.name;
        d_.constructor.overloads.push_back(std::move(ov));
        return *this;
    }

    template <class F>
    LuaClass& Method(const char* name, F f, const char* names = "") {
        auto ov = LuaMakeInstanceOverload(std::move(f));
        ov->paramNames = LuaSplitNames(names);
        d_.MethodSlot(d_.methods, name).overloads.push_back(std::move(ov));
        return *this;
    }
    template <class F>
    LuaClass& StaticMethod(const char* name, F f, const char* names = "") {
        auto ov = LuaMakeStaticOverload(std::move(f));
        ov->paramNames = LuaSplitNames(names);
        d_.MethodSlot(d_.staticMethods, name).overloads.push_back(std::move(ov));
        return *this;
    }
    // A metamethod ("__add", "__eq", "__tostring", …); both operands are arguments.
    template <class F>
    LuaClass& Operator(const char* meta, F f) {
        d_.MethodSlot(d_.operators, meta).overloads.push_back(LuaMakeStaticOverload(std::move(f)));
        return *this;
    }

    template <class V>
    LuaClass& Field(const char* name, V T::*member) {
        return Property(
            name, [member](const T& o) -> const V& { return o.*member; },
            [member](T& o, V v) { o.*member = std::move(v); });
    }
    template <class V>
    LuaClass& ReadOnlyField(const char* name, V T::*member) {
        return Property(name, [member](const T& o) -> const V& { return o.*member; });
    }
    // Members of a type with glue that scripts reach through the reflection fallback: the
    // reference lists them as such, beside the glue.
    template <class V>
    LuaClass& ReflectiveField(const char* name, V T::*member) {
        Field(name, member);
        d_.properties.back().reflective = true;
        return *this;
    }
    template <class V>
    LuaClass& ReflectiveReadOnlyField(const char* name, V T::*member) {
        ReadOnlyField(name, member);
        d_.properties.back().reflective = true;
        return *this;
    }
    template <class G>
    LuaClass& Property(const char* name, G getter) {
        AddProperty(d_.properties, name, MakeGetter<true>(std::move(getter)), nullptr, &GetterType<G, true>);
        return *this;
    }
    template <class G, class S>
    LuaClass& Property(const char* name, G getter, S setter) {
        using V = std::remove_cvref_t<typename LuaLastArg<typename LuaFnTraits<S>::Args>::type>;
        AddProperty(d_.properties, name, MakeGetter<true>(std::move(getter)),
                    std::make_unique<LuaSetterImpl<S, true, V>>(std::move(setter)), &GetterType<G, true>);
        return *this;
    }

    template <class V>
    LuaClass& StaticField(const char* name, V* var) {
        return StaticProperty(
            name, [var]() -> const V& { return *var; }, [var](V v) { *var = std::move(v); });
    }
    template <class G>
    LuaClass& StaticProperty(const char* name, G getter) {
        AddProperty(d_.staticProperties, name, MakeGetter<false>(std::move(getter)), nullptr, &GetterType<G, false>);
        return *this;
    }
    template <class G, class S>
    LuaClass& StaticProperty(const char* name, G getter, S setter) {
        using V = std::remove_cvref_t<typename LuaLastArg<typename LuaFnTraits<S>::Args>::type>;
        AddProperty(d_.staticProperties, name, MakeGetter<false>(std::move(getter)),
                    std::make_unique<LuaSetterImpl<S, false, V>>(std::move(setter)), &GetterType<G, false>);
        return *this;
    }
    // `Type.Instance` for a singleton.
    template <class G>
    LuaClass& Instance(G getter) {
        return StaticProperty("Instance", std::move(getter));
    }

    LuaTypeDesc& desc() { return d_; }

private:
    template <bool HasSelf, class G>
    static std::unique_ptr<LuaGetter> MakeGetter(G g) {
        return std::make_unique<LuaGetterImpl<G, HasSelf>>(std::move(g));
    }
    template <class G, bool HasSelf>
    static std::string GetterType() {
        using R = typename LuaFnTraits<G>::Ret;
        if constexpr (std::is_pointer_v<std::remove_cvref_t<R>>) {
            return LuaConv<std::remove_cvref_t<R>>::Name();
        } else {
            return LuaConvOf<R>::Name();
        }
    }
    void AddProperty(std::vector<LuaProperty>& list, const char* name, std::unique_ptr<LuaGetter> g,
                            std::unique_ptr<LuaSetter> s, std::string (*type)()) {
        list.push_back(LuaProperty{name, std::move(g), std::move(s), type, {}, nullptr, false});
    }
    LuaTypeDesc& d_;
};

// Adds an instance method to a type registered elsewhere: an extension method, such as `IsNull`
// on every engine object. Its first parameter is a pointer to the object, which is nullptr when
// the engine object has been destroyed: unlike other methods, it may be called on one.
template <class T, class F>
void LuaExtensionMethod(const char* name, F f, const char* names = "") {
    using Self = typename LuaSplitSelf<F, typename LuaFnTraits<F>::Args>::Self;
    static_assert(std::is_pointer_v<Self>, "an extension method takes its object by pointer");
    LuaTypeDesc* d = LuaDescOf<T>();
    auto ov = LuaMakeInstanceOverload(std::move(f));
    ov->paramNames = LuaSplitNames(names);
    LuaMethod& m = d->MethodSlot(d->methods, name);
    m.overloads.push_back(std::move(ov));
    m.acceptsDestroyed = true;
}

// Registers an enumeration: its values are plain integers in scripts (`Engine.RuntimePlatform.Android`).
template <class E>
class LuaEnum {
public:
    LuaEnum(const char* ns, const char* name, const char* doc = "")
        : d_(LuaTypeRegistry::Add(typeid(E), ns, name)) {
        LuaTypeSlot<E>::desc = &d_;
        d_.isEnum = true;
        d_.doc = doc;
    }
    LuaEnum& Value(const char* name, E value) {
        d_.enumValues.emplace_back(name, static_cast<int64_t>(value));
        return *this;
    }

private:
    LuaTypeDesc& d_;
};

}  // namespace Engine
