/*
 * Keeps one process-wide table from method names to handlers, and offers each live component of a
 * target every handler under the event's name, then the fallback if none served it.
 */
#include "platform/anim/AnimationEvents.h"

#include <map>
#include <memory>
#include <vector>

#include "platform/engine/GameObject.h"

namespace Engine {

namespace {

struct Table {
    std::map<std::string, std::vector<AnimationEvents::Handler>, std::less<>> handlers;
    AnimationEvents::Handler fallback;
};

Table& State() {
    // Built on first use, so static initialisers elsewhere may already register handlers.
    static Table t;
    return t;
}

}  // namespace

void AnimationEvents::Add(const std::string& function, Handler handler) {
    State().handlers[function].push_back(std::move(handler));
}

void AnimationEvents::SetFallback(Handler fallback) { State().fallback = std::move(fallback); }

bool AnimationEvents::Send(GameObject& target, const AnimationEvent& event) {
    Table& t = State();
    auto it = t.handlers.find(event.functionName);
    // A handler may add or destroy components; walk the list as it was.
    std::vector<std::shared_ptr<Component>> components = target.components();
    bool handled = false;
    for (auto& c : components) {
        if (c->IsDestroyed()) continue;
        bool served = false;
        // The handler call stands before the "or", so every handler under the name runs even after
        // one has served this component.
        if (it != t.handlers.end())
            for (auto& h : it->second) served = h(*c, event) || served;
        if (!served && t.fallback) served = t.fallback(*c, event);
        handled = handled || served;
    }
    return handled;
}

}  // namespace Engine
