// Delivers one event to the handlers of one element, or of the nearest element up the
// hierarchy that has a handler. Only components that are active and enabled receive events;
// an element or component destroyed by an earlier handler is skipped, never called.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/EventInterfaces.h"

namespace Engine {

class ExecuteEvents {
public:
    template <class H>
    using Function = void (H::*)(PointerEventData&);

    // True when at least one handler was called.
    template <class H>
    static bool Execute(GameObject* target, PointerEventData& data, Function<H> fn) {
        if (!target || target->IsDestroyed()) return false;
        std::vector<Ref<Component>> handlers;
        for (auto& c : target->components())
            if (dynamic_cast<H*>(c.get()) && ShouldSend(c.get())) handlers.emplace_back(c.get());
        bool handled = false;
        for (auto& ref : handlers) {
            Component* c = ref.Get();
            if (!c || !ShouldSend(c)) continue;
            (dynamic_cast<H*>(c)->*fn)(data);
            handled = true;
        }
        return handled;
    }

    template <class H>
    static bool CanHandleEvent(const GameObject* go) {
        if (!go || go->IsDestroyed()) return false;
        for (auto& c : go->components())
            if (dynamic_cast<H*>(c.get()) && ShouldSend(c.get())) return true;
        return false;
    }

    // The element itself or its nearest ancestor that can handle H.
    template <class H>
    static GameObject* GetEventHandler(GameObject* root) {
        for (Transform* t = root && !root->IsDestroyed() ? root->transform() : nullptr; t; t = t->parent())
            if (CanHandleEvent<H>(t->gameObject())) return t->gameObject();
        return nullptr;
    }

    // Sends to the nearest handler up the hierarchy; returns the element that handled it.
    template <class H>
    static GameObject* ExecuteHierarchy(GameObject* root, PointerEventData& data, Function<H> fn) {
        // The chain is taken first: a handler may destroy or move what it was called on.
        std::vector<Ref<GameObject>> chain;
        for (Transform* t = root && !root->IsDestroyed() ? root->transform() : nullptr; t; t = t->parent())
            chain.emplace_back(t->gameObject());
        for (auto& ref : chain)
            if (GameObject* go = ref.Get(); go && Execute<H>(go, data, fn)) return go;
        return nullptr;
    }

private:
    static bool ShouldSend(const Component* c) {
        if (!c || c->IsDestroyed()) return false;
        if (auto* b = dynamic_cast<const Behaviour*>(c)) return b->isActiveAndEnabled();
        return true;
    }
};

}  // namespace Engine
