// Turning native callables into overloads, getters and setters: the templates behind LuaClass.
// A callable is a function pointer, a member function pointer (its object is `self`) or a
// lambda (for instance members its first parameter is `self`).
#pragma once

#include <concepts>
#include <functional>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/lua/LuaStack.h"

namespace Engine {

// Carries a parameter list purely as a type, so that partial specialisations can take it apart:
// the overload class expands it into converters, and the self split peels off its first entry.
template <class... A>
struct LuaArgList {};

template <class F, class = void>
struct LuaFnTraits;

template <class R, class... A>
struct LuaFnTraits<R (*)(A...)> {
    using Ret = R;
    using Args = LuaArgList<A...>;
};
// Since C++17 `noexcept` is part of a function's type, so a `noexcept` function would not match
// the specialisation above without this one.
template <class R, class... A>
struct LuaFnTraits<R (*)(A...) noexcept> : LuaFnTraits<R (*)(A...)> {};
// The object becomes an ordinary first argument. A member pointer `float (T::*)(int)` yields
// `LuaArgList<T&, int>`, the same shape as a lambda taking `(T& self, int)`, so later code treats
// both alike; the const form yields `const T&`.
template <class C, class R, class... A>
struct LuaFnTraits<R (C::*)(A...)> {
    using Ret = R;
    using Args = LuaArgList<C&, A...>;
};
template <class C, class R, class... A>
struct LuaFnTraits<R (C::*)(A...) const> {
    using Ret = R;
    using Args = LuaArgList<const C&, A...>;
};
template <class C, class R, class... A>
struct LuaFnTraits<R (C::*)(A...) noexcept> : LuaFnTraits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct LuaFnTraits<R (C::*)(A...) const noexcept> : LuaFnTraits<R (C::*)(A...) const> {};

template <class Op>
struct LuaLambdaTraits;
template <class L, class R, class... A>
struct LuaLambdaTraits<R (L::*)(A...) const> {
    using Ret = R;
    using Args = LuaArgList<A...>;
};
template <class L, class R, class... A>
struct LuaLambdaTraits<R (L::*)(A...)> {
    using Ret = R;
    using Args = LuaArgList<A...>;
};
// Chosen for lambdas and other functors by the presence of a single `operator()`. A generic or
// overloaded one has no unique address, so such a callable has no traits and its signature must be
// supplied separately.
template <class F>
struct LuaFnTraits<F, std::void_t<decltype(&F::operator())>> : LuaLambdaTraits<decltype(&F::operator())> {};

// A result type that carries either a value or the text of a failure (`ok()`, `error()` and,
// unless it carries no value, `value()`): a failure becomes a Lua error with that text.
template <class R>
concept LuaResultLike = requires(const R& r) {
    { r.ok() } -> std::convertible_to<bool>;
    { r.error() } -> std::convertible_to<const std::string&>;
};

template <class T>
struct LuaIsTuple : std::false_type {};
template <class... T>
struct LuaIsTuple<std::tuple<T...>> : std::true_type {};

// Pushes a call's result. Objects returned by pointer or by mutable reference are the native
// objects themselves; everything returned by value or const reference is a copy. A tuple is
// several results.
template <class R>
int LuaPushReturn(lua_State* L, R&& r) {
    using D = std::remove_cvref_t<R>;
    if constexpr (LuaIsTuple<D>::value) {
        // A comma fold: the results go on the stack in order.
        return std::apply(
            [L](auto&&... v) {
                // Each element reports how many values it pushed, so nested results add up: a
                // tuple of an int and a pair-like tuple gives 1 + 2 = 3.
                int n = 0;
                ((n += LuaPushReturn<decltype(v)>(L, std::forward<decltype(v)>(v))), ...);
                return n;
            },
            std::forward<R>(r));
    } else if constexpr (LuaResultLike<D>) {
        if (!r.ok()) throw std::runtime_error(r.error());
        // A result type without `value()` has only success to report, so it leaves nothing on the
        // stack and returns 0.
        if constexpr (requires { r.value(); }) {
            return LuaPushReturn<decltype(std::move(r).value())>(L, std::move(r).value());
        } else {
            return 0;
        }
    } else if constexpr (std::is_pointer_v<D> && std::is_class_v<std::remove_pointer_t<D>>) {
        // Only pointers to class types come here; a `const char*` goes on to the general
        // conversion at the end.
        LuaPushPointer(L, r);
    } else if constexpr (std::is_lvalue_reference_v<R> && std::is_class_v<D> &&
                         (std::is_base_of_v<Object, D> || !std::is_copy_constructible_v<D> ||
                          !std::is_const_v<std::remove_reference_t<R>>) &&
                         !std::is_same_v<D, std::string>) {
        // Reached by mutable references, and also by const references when the class derives from
        // `Object` or cannot be copied, since a copy is then ruled out. `std::string` is exempt,
        // so even a mutable reference to one goes through `LuaPush`.
        LuaPushPointer(L, &r);
    } else if constexpr (!std::is_reference_v<R> && std::is_class_v<D> && !std::is_copy_constructible_v<D> &&
                         !std::is_base_of_v<Object, D>) {
        // A movable result that cannot be copied becomes a shared object of the collector.
        auto owned = std::make_shared<D>(std::move(r));
        // The raw pointer supplies the identity and `owned` the ownership, so the object outlives
        // this function's local `shared_ptr`.
        LuaPushPlain(L, owned.get(), LuaDescOf<D>(), owned);
    } else {
        LuaPush(L, r);
    }
    return 1;
}

template <class... T>
int LuaPushReturn(lua_State* L, std::tuple<T...>&& t) {
    std::apply([L](auto&&... v) { (LuaPushReturn(L, std::forward<decltype(v)>(v)), ...); }, std::move(t));
    return static_cast<int>(sizeof...(T));
}

// Unwraps results the way `LuaPushReturn` does, so the name describes the value a script receives
// and not the wrapper around it.
template <class R>
std::string LuaReturnName() {
    using D = std::remove_cvref_t<R>;
    if constexpr (std::is_void_v<R>) {
        return "nil";
    } else if constexpr (LuaResultLike<D>) {
        if constexpr (requires(D d) { std::move(d).value(); }) {
            return LuaReturnName<decltype(std::declval<D>().value())>();
        } else {
            return "nil";
        }
    } else {
        return LuaConvOf<R>::Name();
    }
}

// Arguments that may be left out by the script.
template <class P>
constexpr bool LuaIsOptional = false;
template <class T>
constexpr bool LuaIsOptional<std::optional<T>> = true;

// Counts back from the end while parameters are optional. For `(int, std::optional<float>)` the
// flags are {false, true, false}: n goes from 2 to 1 and stops at the int, giving 1. An optional
// before a required parameter still has to be passed.
template <class... P>
constexpr int LuaMinArgs() {
    // The extra `false` keeps the array from having zero length when there are no parameters; the
    // loop never reads it.
    constexpr bool opt[] = {LuaIsOptional<std::remove_cvref_t<P>>..., false};
    int n = static_cast<int>(sizeof...(P));
    while (n > 0 && opt[n - 1]) --n;
    return n;
}

// A cast from `void*` adjusts nothing, so `self` must already point at the exact class named by
// `Self`, not at a derived object whose base lies at another offset. The result is a pointer or an
// lvalue reference, never a copy.
template <class Self>
decltype(auto) LuaSelf(void* self) {
    if constexpr (std::is_pointer_v<Self>) {
        return static_cast<Self>(self);
    } else {
        return *static_cast<std::remove_reference_t<Self>*>(self);
    }
}

template <class F, bool HasSelf, class R, class Args>
class LuaOverloadImpl;

template <class F, bool HasSelf, class R, class... P>
class LuaOverloadImpl<F, HasSelf, R, LuaArgList<P...>> : public LuaOverload {
public:
    explicit LuaOverloadImpl(F f) : fn_(std::move(f)) {
        minArgs = LuaMinArgs<P...>();
        maxArgs = static_cast<int>(sizeof...(P));
        // Stores the addresses of the name functions, so no text is produced until one of them is
        // called.
        paramTypes = {&LuaConvOf<P>::Name...};
        returnType = &LuaReturnName<R>;
    }
    // `base` is the stack index of the first argument and `n` the number passed; `self` is not
    // examined. Call this before `Call`, which makes no type check of its own.
    bool Match(lua_State* L, int base, int n) const override {
        if (n < minArgs) return false;
        // Surplus arguments are tolerated only when nil. With two parameters, `f(a, b, nil)` fits
        // and `f(a, b, 5)` does not.
        for (int i = maxArgs; i < n; ++i)
            if (!lua_isnil(L, base + i)) return false;
        return MatchEach(L, base, n, std::index_sequence_for<P...>{});
    }
    int Call(lua_State* L, void* self, int base) const override {
        return Invoke(L, self, base, std::index_sequence_for<P...>{});
    }

private:
    template <size_t... I>
    static bool MatchEach([[maybe_unused]] lua_State* L, [[maybe_unused]] int base, [[maybe_unused]] int n,
                          std::index_sequence<I...>) {
        // Positions at or beyond `n` pass unchecked; the `minArgs` test has already ensured that
        // these are optional parameters.
        return ((static_cast<int>(I) >= n || LuaConvOf<P>::Is(L, base + static_cast<int>(I))) && ... && true);
    }
    template <size_t... I>
    int Invoke(lua_State* L, void* self, int base, std::index_sequence<I...>) const {
        // The holders own the converted arguments until the result has been pushed, so parameters
        // may refer into them, and so may a returned reference. Brace initialisation fixes the
        // conversion order from left to right.
        std::tuple<typename LuaConvOf<P>::Holder...> args{LuaConvOf<P>::Get(L, base + static_cast<int>(I))...};
        auto call = [&](auto&&... selfArg) -> decltype(auto) {
            return std::invoke(fn_, std::forward<decltype(selfArg)>(selfArg)...,
                               static_cast<P>(LuaConvOf<P>::Unwrap(std::get<I>(args)))...);
        };
        // A void call cannot be passed on as an argument, so it is made separately and reports
        // zero results.
        if constexpr (std::is_void_v<R>) {
            if constexpr (HasSelf) call(self); else call();
            return 0;
        } else if constexpr (HasSelf) {
            return LuaPushReturn<R>(L, call(self));
        } else {
            return LuaPushReturn<R>(L, call());
        }
    }
    F fn_;
};

// An instance member callable: the first parameter is the object.
template <class F, class Args>
struct LuaSplitSelf;
// For `LuaArgList<const T&, float>`, `Self` is `const T&` and `Rest` holds just `float`. An empty
// list matches nothing, so an instance callable without an object parameter fails to compile.
template <class F, class S, class... P>
struct LuaSplitSelf<F, LuaArgList<S, P...>> {
    using Self = S;
    using Rest = LuaArgList<P...>;
};

template <class F>
std::unique_ptr<LuaOverload> LuaMakeInstanceOverload(F f) {
    using Tr = LuaFnTraits<F>;
    using Split = LuaSplitSelf<F, typename Tr::Args>;
    using Self = typename Split::Self;
    // Hides the object's type behind `void*`, so `LuaOverloadImpl` can pass `self` along without
    // knowing it.
    auto bound = [f = std::move(f)](void* self, auto&&... a) -> decltype(auto) {
        return std::invoke(f, LuaSelf<Self>(self), std::forward<decltype(a)>(a)...);
    };
    // `bound` is a generic lambda and has no traits, so the return type and the remaining
    // parameters are taken from the original callable.
    return std::make_unique<LuaOverloadImpl<decltype(bound), true, typename Tr::Ret, typename Split::Rest>>(std::move(bound));
}

template <class F>
std::unique_ptr<LuaOverload> LuaMakeStaticOverload(F f) {
    using Tr = LuaFnTraits<F>;
    return std::make_unique<LuaOverloadImpl<F, false, typename Tr::Ret, typename Tr::Args>>(std::move(f));
}

// ---- getters and setters ----

template <class F, bool HasSelf>
class LuaGetterImpl : public LuaGetter {
public:
    explicit LuaGetterImpl(F f) : fn_(std::move(f)) {}
    // `R` keeps the reference kind of the getter's result, which decides in `LuaPushReturn`
    // between the native object and a copy.
    int Get(lua_State* L, void* self) const override {
        using R = decltype(Call(self));
        return LuaPushReturn<R>(L, Call(self));
    }

private:
    // `decltype(auto)` matters here: plain `auto` would drop a returned reference, and scripts
    // would then change a copy of the member instead of the member itself.
    decltype(auto) Call(void* self) const {
        if constexpr (HasSelf) {
            using Self = typename LuaSplitSelf<F, typename LuaFnTraits<F>::Args>::Self;
            return std::invoke(fn_, LuaSelf<Self>(self));
        } else {
            return std::invoke(fn_);
        }
    }
    F fn_;
};

template <class F, bool HasSelf, class V>
class LuaSetterImpl : public LuaSetter {
public:
    explicit LuaSetterImpl(F f) : fn_(std::move(f)) {}
    // Returns false, with the native setter not called, when the value at `index` does not convert
    // to `V`; the caller has to handle that.
    bool Set(lua_State* L, void* self, int index) const override {
        using C = LuaConvOf<V>;
        if (!C::Is(L, index)) return false;
        // The holder stays alive across the call below, so a setter that takes a reference or view
        // can read from it.
        auto h = C::Get(L, index);
        if constexpr (HasSelf) {
            using Self = typename LuaSplitSelf<F, typename LuaFnTraits<F>::Args>::Self;
            std::invoke(fn_, LuaSelf<Self>(self), static_cast<V>(C::Unwrap(h)));
        } else {
            std::invoke(fn_, static_cast<V>(C::Unwrap(h)));
        }
        return true;
    }

private:
    F fn_;
};

// Finds the type a setter accepts, with or without an object in front: both `LuaArgList<float>`
// and `LuaArgList<T&, float>` give `float`. Other argument counts have no definition and are
// rejected at compile time.
template <class Args>
struct LuaLastArg;
template <class A>
struct LuaLastArg<LuaArgList<A>> {
    using type = A;
};
template <class S, class A>
struct LuaLastArg<LuaArgList<S, A>> {
    using type = A;
};

}  // namespace Engine
