// Tween shortcuts for scripts, and the one-line way to give a new type its shortcuts.
//
// A subsystem that registers a type with a colour, an opacity or a text for scripts adds its
// tween shortcuts right after, in its own registration function:
//
//   LuaClass<SkeletonView>("Engine", "SkeletonView", "...").Base<Behaviour>() ...;
//   TweenLua::AddColorShortcuts<SkeletonView>();   // DOColor and DOFade (TweenColorTraits)
//   TweenLua::AddFadeShortcuts<CanvasGroup>();     // DOFade (TweenAlphaTraits)
//   TweenLua::AddTextShortcuts<FancyLabel>();      // DOText (TweenTextTraits)
//
// Each adds the methods to the type's script class (`view:DOFade(0, 0.3)`) and the same calls,
// object first, to `Engine.ShortcutExtensions`. The C++ traits they rely on are described in
// platform/tween/TweenShortcuts.h. Call them after RegisterTween.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/lua/LuaClass.h"
#include "platform/tween/TweenShortcuts.h"

namespace Tovela::TweenLua {

// Adds members to a type already registered for scripts.
template <class T>
class Extend {
public:
    Extend() : d_(*Engine::LuaDescOf<T>()) {}
    template <class F>
    Extend& Method(const char* name, F f, const char* names = "") {
        auto ov = Engine::LuaMakeInstanceOverload(std::move(f));
        ov->paramNames = Engine::LuaSplitNames(names);
        d_.MethodSlot(d_.methods, name).overloads.push_back(std::move(ov));
        return *this;
    }
    template <class F>
    Extend& StaticMethod(const char* name, F f, const char* names = "") {
        auto ov = Engine::LuaMakeStaticOverload(std::move(f));
        ov->paramNames = Engine::LuaSplitNames(names);
        d_.MethodSlot(d_.staticMethods, name).overloads.push_back(std::move(ov));
        return *this;
    }

private:
    Engine::LuaTypeDesc& d_;
};

// The static class that holds every shortcut with its object first.
struct ShortcutExtensions {};

template <class T, class F, class... A>
auto ObjectFirst(F f, Engine::LuaArgList<T&, A...>) {
    return [f](T* target, A... args) {
        if (!target) throw std::runtime_error("the object to tween is nil or destroyed");
        return f(*target, std::move(args)...);
    };
}

// Adds a shortcut `f(object, args...)` as a method of T and, object first, to
// Engine.ShortcutExtensions.
template <class T, class F>
void AddShortcut(const char* name, F f, const char* names) {
    Extend<T>().Method(name, f, names);
    Extend<ShortcutExtensions>().StaticMethod(name, ObjectFirst<T>(f, typename Engine::LuaFnTraits<F>::Args{}),
                                              (*names ? std::string("target, ") + names : std::string("target")).c_str());
}

template <class G>
void AddFadeShortcuts() {
    AddShortcut<G>("DOFade", [](G& g, float alpha, float duration) { return Engine::TweenShortcuts::DOFade(&g, alpha, duration); },
                   "endValue, duration");
}

template <class G>
void AddColorShortcuts() {
    AddShortcut<G>("DOColor",
                   [](G& g, Engine::Color c, float duration) { return Engine::TweenShortcuts::DOColor(&g, c, duration); },
                   "endValue, duration");
    AddFadeShortcuts<G>();
}

template <class L>
void AddTextShortcuts() {
    AddShortcut<L>("DOText",
                   [](L& l, std::string end, float duration, std::optional<bool> richText,
                      std::optional<Engine::ScrambleMode> mode, std::optional<std::string> chars) {
                       return Engine::TweenShortcuts::DOText(&l, std::move(end), duration, richText.value_or(true),
                                                             mode.value_or(Engine::ScrambleMode::None),
                                                             chars.value_or(std::string()));
                   },
                   "endValue, duration, richTextEnabled, scrambleMode, scrambleChars");
}

}  // namespace Tovela::TweenLua
