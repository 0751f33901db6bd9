// Conversions between native values and the Lua stack, one `LuaConv<T>` per kind of type:
//
//   bool, integers and enumerations (as integers), floats, strings, byte arrays (std::vector of
//   bytes ↔ Lua strings, length-exact), other vectors and maps ↔ tables, std::optional (nil when
//   empty), std::function ↔ Lua functions (a Lua function becomes a native callback that logs its
//   own errors), LuaRef / LuaFunction / LuaTable, engine objects (weak boxes: a destroyed object
//   converts to a null pointer), plain objects (shared_ptr boxes owned with the collector) and
//   any other class by value (a copy in the userdata: vectors, colours, records).
//
// `Is` decides overloads and never raises; `Get` is only called after `Is` said yes.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include <lua.hpp>

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/lua/LuaBox.h"
#include "platform/lua/LuaException.h"
#include "platform/lua/LuaRef.h"
#include "platform/lua/LuaTypeRegistry.h"

namespace Engine {

template <class T>
struct LuaTypeSlot {
    static inline LuaTypeDesc* desc = nullptr;
};

template <class T>
LuaTypeDesc* LuaDescOf() {
    LuaTypeDesc*& slot = LuaTypeSlot<T>::desc;
    if (slot) return slot;
    if (auto* d = LuaTypeRegistry::Find(typeid(T))) return slot = d;
    if constexpr (std::is_base_of_v<Object, T>) {
        if (auto* info = TypeRegistry::Find(typeid(T))) return slot = LuaTypeRegistry::ForEngineType(info);
        return slot = LuaOpaqueDesc(typeid(T), LuaBoxKind::Engine, 0, 0, nullptr);
    } else if constexpr (std::is_copy_constructible_v<T> && !std::is_abstract_v<T>) {
        void (*destroy)(void*) = nullptr;
        if constexpr (!std::is_trivially_destructible_v<T>) destroy = [](void* p) { static_cast<T*>(p)->~T(); };
        return slot = LuaOpaqueDesc(typeid(T), LuaBoxKind::Value, sizeof(T), alignof(T), destroy);
    } else {
        return slot = LuaOpaqueDesc(typeid(T), LuaBoxKind::Shared, 0, 0, nullptr);
    }
}

// The pointer of a box as a T*, or nullptr.
template <class T>
T* LuaBoxGet(LuaBox* box) {
    if (!box) return nullptr;
    return static_cast<T*>(LuaBoxCast(box, LuaDescOf<T>()));
}

// Pushes a pointer to a class object: engine objects as weak boxes, others borrowed.
template <class T>
void LuaPushPointer(lua_State* L, T* p) {
    using U = std::remove_cv_t<T>;
    if (!p) {
        lua_pushnil(L);
    } else if constexpr (std::is_base_of_v<Object, U>) {
        LuaPushEngineObject(L, const_cast<U*>(p), LuaDescOf<U>());
    } else {
        LuaPushPlain(L, const_cast<U*>(p), LuaDescOf<U>(), nullptr);
    }
}

template <class T, class = void>
struct LuaConv;

template <class T>
using LuaConvOf = LuaConv<std::remove_cvref_t<T>>;

// Any other class: taken by reference to the boxed object (never nil), pushed as a copy.
template <class T, class>
struct LuaConv {
    using Holder = T*;
    static bool Is(lua_State* L, int i) {
        LuaBox* b = LuaToBox(L, i);
        return b && LuaBoxGet<T>(b) != nullptr;
    }
    static T* Get(lua_State* L, int i) { return LuaBoxGet<T>(LuaToBox(L, i)); }
    static T& Unwrap(T* h) { return *h; }
    static void Push(lua_State* L, const T& v) {
        if constexpr (std::is_base_of_v<Object, T> || !std::is_copy_constructible_v<T>) {
            LuaPushPointer(L, &v);
        } else {
            void* storage = LuaNewValueBox(L, LuaDescOf<T>());
            new (storage) T(v);
        }
    }
    static std::string Name() { return LuaTypeRegistry::ScriptName(typeid(T)); }
};


// Pushes any supported value.
template <class T>
void LuaPush(lua_State* L, const T& v) {
    LuaConvOf<T>::Push(L, v);
}
inline void LuaPush(lua_State* L, const char* s) {
    if (s) lua_pushstring(L, s); else lua_pushnil(L);
}

// A result read back from Lua (a callback's return value): the default when it does not fit.
template <class R>
R LuaResult(lua_State* L, int index) {
    using C = LuaConvOf<R>;
    if constexpr (std::is_same_v<std::remove_cvref_t<R>, bool>) {
        return lua_toboolean(L, index) != 0;
    } else {
        if (!C::Is(L, index)) return R{};
        auto h = C::Get(L, index);
        return R(C::Unwrap(h));
    }
}

// ---- scalars ----

template <>
struct LuaConv<bool> {
    using Holder = bool;
    static bool Is(lua_State* L, int i) { return lua_isboolean(L, i) || lua_isnoneornil(L, i); }
    static bool Get(lua_State* L, int i) { return lua_toboolean(L, i) != 0; }
    static bool& Unwrap(bool& h) { return h; }
    static void Push(lua_State* L, bool v) { lua_pushboolean(L, v); }
    static std::string Name() { return "boolean"; }
};

template <class T>
struct LuaConv<T, std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
    using Holder = T;
    using Int = typename std::conditional_t<std::is_enum_v<T>, std::underlying_type<T>, std::type_identity<T>>::type;
    static bool Is(lua_State* L, int i) {
        if (lua_type(L, i) != LUA_TNUMBER) return false;
        // An integer, or a float with an integral value inside the integer range: exactly the
        // numbers lua_tointegerx converts.
        int exact = 0;
        lua_Integer v = lua_tointegerx(L, i, &exact);
        if (!exact) return false;
        if constexpr (sizeof(Int) < sizeof(lua_Integer)) {
            // A parameter narrower than a Lua integer takes every value of its width, signed or
            // unsigned, as a bit pattern: 0xFFFFFFFF for an int32 is -1, -1 for a uint16 is
            // 0xFFFF (scripts write unsigned operation codes into signed fields). Beyond that
            // the argument does not fit.
            using U = std::make_unsigned_t<Int>;
            using S = std::make_signed_t<Int>;
            constexpr lua_Integer lo = std::numeric_limits<S>::min();
            constexpr lua_Integer hi = static_cast<lua_Integer>(std::numeric_limits<U>::max());
            return v >= lo && v <= hi;
        }
        return true;
    }
    static T Get(lua_State* L, int i) {
        int exact = 0;
        lua_Integer v = lua_tointegerx(L, i, &exact);
        if (!exact) v = static_cast<lua_Integer>(lua_tonumber(L, i));
        // Through the unsigned type of the width: two's complement wrapping, defined.
        return static_cast<T>(static_cast<Int>(static_cast<std::make_unsigned_t<Int>>(v)));
    }
    static T& Unwrap(T& h) { return h; }
    static void Push(lua_State* L, T v) { lua_pushinteger(L, static_cast<lua_Integer>(static_cast<Int>(v))); }
    static std::string Name() { return "integer"; }
};

template <class T>
struct LuaConv<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    using Holder = T;
    static bool Is(lua_State* L, int i) { return lua_type(L, i) == LUA_TNUMBER; }
    static T Get(lua_State* L, int i) { return static_cast<T>(lua_tonumber(L, i)); }
    static T& Unwrap(T& h) { return h; }
    static void Push(lua_State* L, T v) { lua_pushnumber(L, static_cast<lua_Number>(v)); }
    static std::string Name() { return "number"; }
};

template <>
struct LuaConv<std::string> {
    using Holder = std::string;
    // nil reads as the empty string: the callers' null strings.
    static bool Is(lua_State* L, int i) {
        int t = lua_type(L, i);
        return t == LUA_TSTRING || t == LUA_TNUMBER || t == LUA_TNIL || t == LUA_TNONE;
    }
    static std::string Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return {};
        size_t len = 0;
        const char* s = lua_tolstring(L, i, &len);
        return std::string(s, len);
    }
    static std::string& Unwrap(std::string& h) { return h; }
    static void Push(lua_State* L, const std::string& v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string Name() { return "string"; }
};

template <>
struct LuaConv<std::string_view> {
    using Holder = std::string;
    static bool Is(lua_State* L, int i) { return LuaConv<std::string>::Is(L, i); }
    static std::string Get(lua_State* L, int i) { return LuaConv<std::string>::Get(L, i); }
    static std::string_view Unwrap(std::string& h) { return h; }
    static void Push(lua_State* L, std::string_view v) { lua_pushlstring(L, v.data(), v.size()); }
    static std::string Name() { return "string"; }
};

template <>
struct LuaConv<const char*> {
    using Holder = std::string;
    static bool Is(lua_State* L, int i) { return LuaConv<std::string>::Is(L, i); }
    static std::string Get(lua_State* L, int i) { return LuaConv<std::string>::Get(L, i); }
    static const char* Unwrap(std::string& h) { return h.c_str(); }
    static void Push(lua_State* L, const char* v) { LuaPush(L, v); }
    static std::string Name() { return "string"; }
};

// Byte arrays travel as Lua strings.
template <class B>
struct LuaConv<std::vector<B>, std::enable_if_t<std::is_same_v<B, uint8_t> || std::is_same_v<B, char> ||
                                                std::is_same_v<B, int8_t>>> {
    using Holder = std::vector<B>;
    static bool Is(lua_State* L, int i) {
        int t = lua_type(L, i);
        return t == LUA_TSTRING || t == LUA_TNIL || t == LUA_TNONE;
    }
    static std::vector<B> Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return {};
        size_t len = 0;
        const char* s = lua_tolstring(L, i, &len);
        return std::vector<B>(reinterpret_cast<const B*>(s), reinterpret_cast<const B*>(s) + len);
    }
    static std::vector<B>& Unwrap(std::vector<B>& h) { return h; }
    static void Push(lua_State* L, const std::vector<B>& v) {
        lua_pushlstring(L, reinterpret_cast<const char*>(v.data()), v.size());
    }
    static std::string Name() { return "string"; }
};

// ---- containers ----

template <class E>
struct LuaConv<std::vector<E>, std::enable_if_t<!(std::is_same_v<E, uint8_t> || std::is_same_v<E, char> ||
                                                  std::is_same_v<E, int8_t>)>> {
    using Holder = std::vector<E>;
    using C = LuaConvOf<E>;
    static bool Is(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return true;
        if (!lua_istable(L, i)) return false;
        int abs = lua_absindex(L, i);
        lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, abs));
        for (lua_Integer k = 1; k <= n; ++k) {
            lua_rawgeti(L, abs, k);
            bool ok = C::Is(L, -1);
            lua_pop(L, 1);
            if (!ok) return false;
        }
        return true;
    }
    static std::vector<E> Get(lua_State* L, int i) {
        std::vector<E> out;
        if (!lua_istable(L, i)) return out;
        int abs = lua_absindex(L, i);
        lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, abs));
        out.reserve(static_cast<size_t>(n));
        for (lua_Integer k = 1; k <= n; ++k) {
            lua_rawgeti(L, abs, k);
            auto h = C::Get(L, -1);
            out.push_back(E(C::Unwrap(h)));
            lua_pop(L, 1);
        }
        return out;
    }
    static std::vector<E>& Unwrap(std::vector<E>& h) { return h; }
    static void Push(lua_State* L, const std::vector<E>& v) {
        lua_createtable(L, static_cast<int>(v.size()), 0);
        for (size_t k = 0; k < v.size(); ++k) {
            if constexpr (std::is_pointer_v<E>) LuaPushPointer(L, v[k]); else C::Push(L, v[k]);
            lua_rawseti(L, -2, static_cast<lua_Integer>(k + 1));
        }
    }
    static std::string Name() { return C::Name() + "[]"; }
};

template <class M>
struct LuaMapConv {
    using K = typename M::key_type;
    using V = typename M::mapped_type;
    using Holder = M;
    static bool Is(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return true;
        if (!lua_istable(L, i)) return false;
        int abs = lua_absindex(L, i);
        bool ok = true;
        lua_pushnil(L);
        while (lua_next(L, abs)) {
            if (ok && (!LuaConvOf<K>::Is(L, -2) || !LuaConvOf<V>::Is(L, -1))) ok = false;
            lua_pop(L, 1);
        }
        return ok;
    }
    static M Get(lua_State* L, int i) {
        M out;
        if (!lua_istable(L, i)) return out;
        int abs = lua_absindex(L, i);
        lua_pushnil(L);
        while (lua_next(L, abs)) {
            // Copy the key: lua_tolstring on a number key would confuse lua_next.
            lua_pushvalue(L, -2);
            auto kh = LuaConvOf<K>::Get(L, -1);
            auto vh = LuaConvOf<V>::Get(L, -2);
            out.emplace(K(LuaConvOf<K>::Unwrap(kh)), V(LuaConvOf<V>::Unwrap(vh)));
            lua_pop(L, 2);
        }
        return out;
    }
    static M& Unwrap(M& h) { return h; }
    static void Push(lua_State* L, const M& m) {
        lua_createtable(L, 0, static_cast<int>(m.size()));
        for (auto& [k, v] : m) {
            LuaConvOf<K>::Push(L, k);
            if constexpr (std::is_pointer_v<V>) LuaPushPointer(L, v); else LuaConvOf<V>::Push(L, v);
            lua_rawset(L, -3);
        }
    }
    static std::string Name() { return "table<" + LuaConvOf<K>::Name() + ", " + LuaConvOf<V>::Name() + ">"; }
};
template <class K, class V, class C, class A>
struct LuaConv<std::map<K, V, C, A>> : LuaMapConv<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct LuaConv<std::unordered_map<K, V, H, E, A>> : LuaMapConv<std::unordered_map<K, V, H, E, A>> {};

template <class T>
struct LuaConv<std::optional<T>> {
    using Holder = std::optional<T>;
    static bool Is(lua_State* L, int i) { return lua_isnoneornil(L, i) || LuaConvOf<T>::Is(L, i); }
    static std::optional<T> Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return std::nullopt;
        auto h = LuaConvOf<T>::Get(L, i);
        return T(LuaConvOf<T>::Unwrap(h));
    }
    static std::optional<T>& Unwrap(std::optional<T>& h) { return h; }
    static void Push(lua_State* L, const std::optional<T>& v) {
        if (v) LuaConvOf<T>::Push(L, *v); else lua_pushnil(L);
    }
    static std::string Name() { return LuaConvOf<T>::Name() + "|nil"; }
};

// ---- Lua handles ----

template <>
struct LuaConv<LuaRef> {
    using Holder = LuaRef;
    static bool Is(lua_State*, int) { return true; }
    static LuaRef Get(lua_State* L, int i) { return LuaRef(L, i); }
    static LuaRef& Unwrap(LuaRef& h) { return h; }
    static void Push(lua_State* L, const LuaRef& r) { r.Push(L); }
    static std::string Name() { return "any"; }
};

template <>
struct LuaConv<LuaFunction> {
    using Holder = LuaFunction;
    static bool Is(lua_State* L, int i) { return lua_isfunction(L, i) || lua_isnoneornil(L, i); }
    static LuaFunction Get(lua_State* L, int i) { return LuaFunction(L, i); }
    static LuaFunction& Unwrap(LuaFunction& h) { return h; }
    static void Push(lua_State* L, const LuaFunction& r) { r.Push(L); }
    static std::string Name() { return "function"; }
};

template <>
struct LuaConv<LuaTable> {
    using Holder = LuaTable;
    static bool Is(lua_State* L, int i) { return lua_istable(L, i) || lua_isnoneornil(L, i); }
    static LuaTable Get(lua_State* L, int i) { return LuaTable(L, i); }
    static LuaTable& Unwrap(LuaTable& h) { return h; }
    static void Push(lua_State* L, const LuaTable& r) { r.Push(L); }
    static std::string Name() { return "table"; }
};

// ---- callbacks ----

// Pushes a native callable as a Lua function. `call` gets the stack with the arguments at 1..n.
void LuaPushNativeFunction(lua_State* L, std::function<int(lua_State*)> call);

template <class R, class... A>
struct LuaConv<std::function<R(A...)>> {
    using Fn = std::function<R(A...)>;
    using Holder = Fn;
    static bool Is(lua_State* L, int i) { return lua_isfunction(L, i) || lua_isnoneornil(L, i); }
    static Fn Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return nullptr;
        LuaFunction f(L, i);
        return [f](A... args) -> R { return f.template SafeCall<R>("callback", args...); };
    }
    static Fn& Unwrap(Fn& h) { return h; }
    static void Push(lua_State* L, const Fn& fn) {
        if (!fn) {
            lua_pushnil(L);
            return;
        }
        LuaPushNativeFunction(L, [fn](lua_State* S) -> int { return Invoke(S, fn, std::index_sequence_for<A...>{}); });
    }
    template <size_t... I>
    static int Invoke(lua_State* L, const Fn& fn, std::index_sequence<I...>) {
        if (!((LuaConvOf<A>::Is(L, static_cast<int>(I) + 1)) && ... && true)) {
            lua_pushstring(L, "callback called with arguments of the wrong types");
            return -1;
        }
        std::tuple<typename LuaConvOf<A>::Holder...> args{LuaConvOf<A>::Get(L, static_cast<int>(I) + 1)...};
        if constexpr (std::is_void_v<R>) {
            fn(LuaConvOf<A>::Unwrap(std::get<I>(args))...);
            return 0;
        } else {
            R r = fn(LuaConvOf<A>::Unwrap(std::get<I>(args))...);
            LuaPush(L, r);
            return 1;
        }
    }
    static std::string Name() {
        std::string s = "fun(";
        size_t k = 0;
        [[maybe_unused]] auto add = [&](std::string type) {
            ++k;
            s += (k > 1 ? ", a" : "a") + std::to_string(k) + ": " + type;
        };
        (add(LuaConvOf<A>::Name()), ...);
        s += ")";
        if constexpr (!std::is_void_v<R>) s += ": " + LuaConvOf<R>::Name();
        return s;
    }
};

// A Lua function as a native callback that throws its Lua error (LuaException) to the native
// caller instead of logging it itself: for callers that report a callback's failure in words of
// their own (the network clients). The error still counts as one of the environment's. Empty
// for nil.
template <class R, class... A>
std::function<R(A...)> LuaRaisingCallback(const LuaFunction& f);

// The same as a parameter type: `LuaRaising<float(float)>` takes a Lua function (or nil) and
// holds it as a native callback that throws its Lua error, for native code that ends what the
// callback serves when it fails. Scripts see a function parameter like any other.
template <class Sig>
struct LuaRaising;
template <class R, class... A>
struct LuaRaising<R(A...)> {
    std::function<R(A...)> fn;
};
template <class R, class... A>
struct LuaConv<LuaRaising<R(A...)>> {
    using T = LuaRaising<R(A...)>;
    using Holder = T;
    static bool Is(lua_State* L, int i) { return LuaConv<std::function<R(A...)>>::Is(L, i); }
    static T Get(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return T{};
        return T{LuaRaisingCallback<R, A...>(LuaFunction(L, i))};
    }
    static T& Unwrap(T& h) { return h; }
    static void Push(lua_State* L, const T& v) { LuaConv<std::function<R(A...)>>::Push(L, v.fn); }
    static std::string Name() { return LuaConv<std::function<R(A...)>>::Name(); }
};

// ---- objects ----

template <class T>
struct LuaConv<Ref<T>> {
    using Holder = Ref<T>;
    static bool Is(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return true;
        LuaBox* b = LuaToBox(L, i);
        return b && (LuaBoxIsDead(b) ? b->type->IsA(LuaDescOf<T>()) : LuaBoxGet<T>(b) != nullptr);
    }
    static Ref<T> Get(lua_State* L, int i) { return Ref<T>(LuaBoxGet<T>(LuaToBox(L, i))); }
    static Ref<T>& Unwrap(Ref<T>& h) { return h; }
    static void Push(lua_State* L, const Ref<T>& r) { LuaPushPointer(L, r.Get()); }
    static std::string Name() { return LuaTypeRegistry::ScriptName(typeid(T)); }
};

template <class T>
struct LuaConv<std::shared_ptr<T>> {
    using Holder = std::shared_ptr<T>;
    using U = std::remove_cv_t<T>;
    static bool Is(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return true;
        LuaBox* b = LuaToBox(L, i);
        return b && (LuaBoxIsDead(b) || LuaBoxGet<U>(b) != nullptr);
    }
    static std::shared_ptr<T> Get(lua_State* L, int i) {
        LuaBox* b = LuaToBox(L, i);
        U* p = LuaBoxGet<U>(b);
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<Object, U>) {
            return std::dynamic_pointer_cast<U>(p->shared_from_this());
        } else {
            if (b->kind == LuaBoxKind::Shared) return std::shared_ptr<T>(static_cast<LuaHandleBox*>(b)->strong, p);
            if constexpr (std::is_copy_constructible_v<U>) {
                if (b->kind == LuaBoxKind::Value) return std::make_shared<U>(*p);
            }
            // Borrowed objects outlive every script; the pointer does not own them.
            return std::shared_ptr<T>(std::shared_ptr<void>(), p);
        }
    }
    static std::shared_ptr<T>& Unwrap(std::shared_ptr<T>& h) { return h; }
    static void Push(lua_State* L, const std::shared_ptr<T>& p) {
        if (!p) {
            lua_pushnil(L);
        } else if constexpr (std::is_base_of_v<Object, U>) {
            LuaPushEngineObject(L, const_cast<U*>(p.get()), LuaDescOf<U>(), std::const_pointer_cast<U>(p));
        } else {
            LuaPushPlain(L, const_cast<U*>(p.get()), LuaDescOf<U>(), std::const_pointer_cast<U>(p));
        }
    }
    static std::string Name() { return LuaTypeRegistry::ScriptName(typeid(U)); }
};

template <class T>
struct LuaConv<T*, std::enable_if_t<std::is_class_v<T>>> {
    using U = std::remove_cv_t<T>;
    using Holder = T*;
    static bool Is(lua_State* L, int i) {
        if (lua_isnoneornil(L, i)) return true;
        LuaBox* b = LuaToBox(L, i);
        if (!b) return false;
        if (LuaBoxIsDead(b)) return b->type->IsA(LuaDescOf<U>()) || LuaDescOf<U>()->kind == LuaBoxKind::Engine;
        return LuaBoxGet<U>(b) != nullptr;
    }
    static T* Get(lua_State* L, int i) { return LuaBoxGet<U>(LuaToBox(L, i)); }
    static T* Unwrap(T* h) { return h; }
    static void Push(lua_State* L, T* p) { LuaPushPointer(L, p); }
    static std::string Name() { return LuaTypeRegistry::ScriptName(typeid(U)); }
};

// ---- LuaFunction and LuaTable members ----

template <class R, class... A>
R LuaFunction::Call(const A&... args) const {
    // Every native → Lua callback comes through here: the message handler goes under the
    // function instead of being slid beneath it afterwards, and the failure texts are only
    // built on failure.
    LuaStateCore* c = core();
    lua_State* L = c ? c->state() : nullptr;
    if (!L) {
        if constexpr (std::is_void_v<R>) return; else return R{};
    }
    int top = lua_gettop(L);
    lua_pushcfunction(L, &LuaRef::TracebackHandler);
    PushRaw(L);
    (LuaPush(L, args), ...);
    int rc;
    {
        LuaCallScope scope(c);
        rc = lua_pcall(L, static_cast<int>(sizeof...(A)), std::is_void_v<R> ? 0 : 1, top + 1);
    }
    if (rc != LUA_OK) {
        std::string message, traceback;
        TakeError(L, message, traceback);
        lua_settop(L, top);
        throw LuaException(message, traceback);
    }
    if constexpr (std::is_void_v<R>) {
        lua_settop(L, top);
    } else {
        R r = LuaResult<R>(L, -1);
        lua_settop(L, top);
        return r;
    }
}

template <class R, class... A>
R LuaFunction::SafeCall(const char* where, const A&... args) const {
    try {
        return Call<R>(args...);
    } catch (const LuaException& e) {
        if (LuaStateCore* c = core()) c->ReportError(where, e.what(), e.traceback());
    }
    if constexpr (!std::is_void_v<R>) return R{};
}

template <class R, class... A>
std::function<R(A...)> LuaRaisingCallback(const LuaFunction& f) {
    if (!f) return nullptr;
    return [f](A... args) -> R {
        try {
            return f.template Call<R>(args...);
        } catch (const LuaException& e) {
            if (LuaStateCore* c = f.core()) c->NoteError(e.what());
            throw;
        }
    };
}

template <class V, class K>
V LuaTable::Get(const K& key) const {
    lua_State* L = state();
    if (!L) return V{};
    Push(L);
    LuaPush(L, key);
    lua_gettable(L, -2);
    V v = LuaResult<V>(L, -1);
    lua_pop(L, 2);
    return v;
}

template <class K, class V>
void LuaTable::Set(const K& key, const V& value) const {
    lua_State* L = state();
    if (!L) return;
    Push(L);
    LuaPush(L, key);
    LuaPush(L, value);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

}  // namespace Engine
