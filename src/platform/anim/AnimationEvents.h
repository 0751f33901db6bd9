// How an animation event key reaches a method by name: component types register the methods
// that clips may call, and `Send` calls every registered method of that name on the components
// of the animated object (enabled or not, as event receivers are), with the key's values.
//
//   AnimationEvents::Register<AnimatorEvent>("Event", &AnimatorEvent::Event);  // (string)
//   AnimationEvents::Register<Spinner>("Stop", &Spinner::Stop);                 // ()
//
// A fallback serves components whose methods are not C++ (a script component looks the name
// up in its own table).
#pragma once

#include <functional>
#include <string>

#include "platform/anim/AnimationClip.h"

namespace Engine {

class Component;
class GameObject;

class AnimationEvents {
public:
    // Answers false when the component is not one the handler serves.
    using Handler = std::function<bool(Component&, const AnimationEvent&)>;

    template <class T>
    static void Register(const std::string& function, void (T::*method)(const std::string&)) {
        Add(function, [method](Component& c, const AnimationEvent& e) {
            auto* t = dynamic_cast<T*>(&c);
            if (!t) return false;
            (t->*method)(e.stringParameter);
            return true;
        });
    }
    template <class T>
    static void Register(const std::string& function, void (T::*method)()) {
        Add(function, [method](Component& c, const AnimationEvent&) {
            auto* t = dynamic_cast<T*>(&c);
            if (!t) return false;
            (t->*method)();
            return true;
        });
    }
    template <class T>
    static void Register(const std::string& function, std::function<void(T&, const AnimationEvent&)> fn) {
        Add(function, [fn = std::move(fn)](Component& c, const AnimationEvent& e) {
            auto* t = dynamic_cast<T*>(&c);
            if (!t) return false;
            fn(*t, e);
            return true;
        });
    }

    static void Add(const std::string& function, Handler handler);
    // Asked for every component no registered handler served; answers whether it handled it.
    static void SetFallback(Handler fallback);

    // Calls the event's method on every component of `target` that has it; false when none did.
    static bool Send(GameObject& target, const AnimationEvent& event);
};

}  // namespace Engine
