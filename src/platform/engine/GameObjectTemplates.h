// Template members of GameObject, Component and Object that need both GameObject and
// Transform complete. Included at the end of both headers; it emits its body once, when the
// second of the two has been defined, whatever the include order.
#if defined(TOVELA_ENGINE_GAMEOBJECT_DEFINED) && defined(TOVELA_ENGINE_TRANSFORM_DEFINED) && \
    !defined(TOVELA_ENGINE_GAMEOBJECT_TEMPLATES)
#define TOVELA_ENGINE_GAMEOBJECT_TEMPLATES

#include "platform/engine/TypeRegistry.h"

namespace Engine {

// Registers the type, then attaches a new instance. A transform type takes the place of the
// current transform, since an object has exactly one; other types go through the overload that
// runs the hooks, and a null from it is passed on.
template <class T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a component type");
    TypeRegistry::Register<T>();
    auto component = std::make_shared<T>();
    if constexpr (std::is_base_of_v<Transform, T>) {
        T* raw = component.get();
        ReplaceTransform(std::move(component));
        return raw;
    } else {
        // The cast to a Component pointer selects the non-template overload. That overload returns
        // the very component passed in or null, so the static_cast back to T holds.
        return static_cast<T*>(AddComponent(std::static_pointer_cast<Component>(component)));
    }
}

// Returns the first match in the order of attachment, with the transform in slot 0. T may be a
// base class, as the match is by dynamic_cast, and components marked destroyed are passed over.
template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    // Descendants of an inactive object are inactive too, so the whole branch can be dropped here.
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& child : transform_->childObjects())
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

// Lists an object's own matches before those of its children, so the result is in depth-first
// order. Its first entry is what GetComponentInChildren returns.
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (auto& child : transform_->childObjects())
        for (auto* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    // Starts at this object itself, so its own component wins over an ancestor's. Inactive objects
    // are searched as well.
    for (const Transform* t = transform_; t; t = t->parent())
        if (auto* found = t->gameObject()->GetComponent<T>()) return found;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    // A component not yet attached to an object has a null gameObject_ and finds nothing.
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}

template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}

namespace detail {
// Declared here so the templates below can walk the scenes without needing the Runtime type; the
// body is in GameObject.cpp.
void ForEachLoadedRoot(const std::function<bool(GameObject*)>& fn);
}

template <class T>
T* Object::FindObjectOfType(bool includeInactive) {
    T* found = nullptr;
    detail::ForEachLoadedRoot([&](GameObject* root) {
        root->Visit([&](GameObject* go) {
            // Returns true although the object is skipped: false would end the walk of this root
            // and miss its active objects elsewhere.
            if (!includeInactive && !go->activeInHierarchy()) return true;
            for (auto& c : go->components()) {
                if (c->IsDestroyed()) continue;
                if (auto* t = dynamic_cast<T*>(c.get())) {
                    found = t;
                    return false;
                }
            }
            return true;
        });
        // The false in the inner callback only stops the current root; this result stops the
        // remaining roots and scenes.
        return found == nullptr;
    });
    return found;
}

// Goes on through every loaded scene after a match. Templates do not appear, as they belong to no
// scene.
template <class T>
std::vector<T*> Object::FindObjectsOfType(bool includeInactive) {
    std::vector<T*> out;
    detail::ForEachLoadedRoot([&](GameObject* root) {
        root->Visit([&](GameObject* go) {
            if (!includeInactive && !go->activeInHierarchy()) return true;
            for (auto& c : go->components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
            return true;
        });
        return true;
    });
    return out;
}

// Copies the whole object that carries the component and returns the matching component of the
// copy, found by position because the copy may hold several of the same type.
template <class T>
T* Object::Instantiate(T* originalComponent, Transform* parent) {
    if (!originalComponent) return nullptr;
    GameObject* source = originalComponent->gameObject();
    // The copy's component sits at the same index of the copied root object.
    size_t index = 0;
    // With a transform, then two components of type T, the second T has index 2 and is read from
    // slot 2 of the copy. This needs the copy to keep the order of components.
    while (index < source->components().size() && source->components()[index].get() != originalComponent)
        ++index;
    GameObject* copy = Instantiate(source, parent, false);
    if (!copy || index >= copy->components().size()) return nullptr;
    return dynamic_cast<T*>(copy->components()[index].get());
}

}  // namespace Engine

#endif
