// A widget's event (`Engine::Event<A...>` member) as scripts hold it: a weak handle on the
// widget and the member, so an event kept past its widget's destruction reads as gone instead
// of pointing into freed memory. Listeners are Lua functions.
//
//   RegisterWidgetEvent<Button>("Engine", "ButtonClickedEvent");
//   LuaClass<Button>(...).Property("onClick", WidgetEventOf(&Button::onClick));
#pragma once

#include <functional>
#include <stdexcept>

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/lua/LuaClass.h"

namespace Tovela::Bindings {

template <class Owner, class... A>
struct WidgetEventRef {
    Engine::Ref<Owner> owner;
    Engine::Event<A...> Owner::*member = nullptr;
    Engine::Event<A...>& Get() const {
        Owner* o = owner.Get();
        if (!o) throw std::runtime_error("the event's widget has been destroyed");
        return o->*member;
    }
};

template <class Owner, class... A>
void RegisterWidgetEvent(const char* ns, const char* name) {
    using E = WidgetEventRef<Owner, A...>;
    Engine::LuaClass<E>(ns, name, "a widget event: listeners are Lua functions")
        .Value()
        .Method("AddListener", [](const E& e, std::function<void(A...)> fn) { return e.Get().Add(std::move(fn)); }, "listener")
        .Method("RemoveListener", [](const E& e, int id) { e.Get().Remove(id); }, "id")
        .Method("RemoveAllListeners", [](const E& e) { e.Get().RemoveAll(); })
        .Method("Invoke", [](const E& e, A... args) { e.Get().Invoke(args...); })
        .Property("listenerCount", [](const E& e) { return static_cast<int>(e.Get().Count()); });
}

template <class Owner, class... A>
auto WidgetEventOf(Engine::Event<A...> Owner::*member) {
    return [member](Owner& o) { return WidgetEventRef<Owner, A...>{Engine::Ref<Owner>(&o), member}; };
}

}  // namespace Tovela::Bindings
