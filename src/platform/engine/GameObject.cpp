/*
 * Runs the life cycle of scene graph nodes: creation, attaching components, activation,
 * destruction and lookup by name. A parent's children_ or a scene's roots_ holds the owning
 * pointer, while links back to the parent, scene and object are raw and must be kept in step with
 * those lists. Active state flows down from parent to child through PropagateActive, and
 * DestroyNow takes a tree apart in separate passes. Hooks such as Awake or OnDisable may change
 * the tree while it is being walked, so the walks that call them copy their lists first and check
 * the flags again after a hook.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"

namespace Engine {

GameObject::GameObject() = default;
GameObject::~GameObject() = default;

GameObject* GameObject::Create(const std::string& name, Transform* parent) {
    auto go = std::make_shared<GameObject>();
    go->SetName(name);
    go->AttachFirstTransform(std::make_shared<Transform>());
    GameObject* raw = go.get();
    // A destroyed parent counts as no parent, and the object becomes a root of the active scene.
    // Under a template parent it stays inactive, because the parent's activeInHierarchy is false.
    if (parent && !parent->IsDestroyed()) {
        parent->children_.push_back(go);
        raw->transform_->parent_ = parent;
        raw->PropagateActive(parent->gameObject()->activeInHierarchy());
    } else {
        Scene* scene = Runtime::Get().ActiveScene();
        scene->roots_.push_back(go);
        raw->scene_ = scene;
        raw->PropagateActive(true);
    }
    return raw;
}

std::shared_ptr<GameObject> GameObject::CreateTemplate(const std::string& name) {
    auto go = std::make_shared<GameObject>();
    go->SetName(name);
    go->template_ = true;
    go->AttachFirstTransform(std::make_shared<Transform>());
    return go;
}

// Puts the transform in slot 0 of components_, which ReplaceTransform relies on when it swaps the
// entry; hence the demand for an empty list.
void GameObject::AttachFirstTransform(std::shared_ptr<Transform> t) {
    assert(components_.empty());
    t->gameObject_ = this;
    transform_ = t.get();
    components_.push_back(std::move(t));
}

void GameObject::ReplaceTransform(std::shared_ptr<Transform> replacement) {
    Transform* old = transform_;
    replacement->gameObject_ = this;
    replacement->CopyFrom(*old);
    // The children's raw parent pointers still aim at the old transform and must move before it is
    // released. The old one then gives up its child list and is marked destroyed, for whoever
    // still holds it.
    for (auto& child : replacement->children_) child->transform_->parent_ = replacement.get();
    old->children_.clear();
    old->parent_ = nullptr;
    old->MarkDestroyed();
    transform_ = replacement.get();
    components_[0] = std::move(replacement);
}

Component* GameObject::AddComponent(std::shared_ptr<Component> component) {
    if (IsDestroyed() || dying_) {
        Log::Error("AddComponent: the object '" + name() + "' has been destroyed");
        return nullptr;
    }
    if (auto t = std::dynamic_pointer_cast<Transform>(component)) {
        ReplaceTransform(std::move(t));
        return transform_;
    }
    component->gameObject_ = this;
    Component* raw = component.get();
    components_.push_back(std::move(component));
    // On an inactive object the component is only stored; PropagateActive calls its Awake when the
    // object first becomes active.
    if (!activeInHierarchy_) return raw;
    if (auto* b = dynamic_cast<Behaviour*>(raw)) {
        auto keep = b->shared_from_this();
        // Set before the call so that a nested activation does not run Awake twice. If Awake
        // switches the object off and on again, the nested PropagateActive has already enabled the
        // component, and the enabledState_ test below prevents a second OnEnable.
        b->awoken_ = true;
        b->Awake();
        if (!b->IsDestroyed() && !b->dying_ && b->enabled_ && activeInHierarchy_ && !b->enabledState_) {
            b->enabledState_ = true;
            Runtime::Get().Register(b);
            b->OnEnable();
        }
    }
    return raw;
}

bool GameObject::isTemplate() const {
    // Only the root carries template_, so a child has to climb to it. scene() climbs for the same
    // reason.
    const GameObject* go = this;
    while (go->transform_ && go->transform_->parent_) go = go->transform_->parent_->gameObject();
    return go->template_;
}

Scene* GameObject::scene() const {
    const GameObject* go = this;
    while (go->transform_ && go->transform_->parent_) go = go->transform_->parent_->gameObject();
    return go->scene_;
}

void GameObject::SetActive(bool value) {
    if (IsDestroyed() || activeSelf_ == value) return;
    activeSelf_ = value;
    Transform* p = transform_->parent_;
    bool parentActive = p ? p->gameObject()->activeInHierarchy_ : !isTemplate();
    PropagateActive(parentActive);
}

// Engine order on activation: per object, Awake then OnEnable of each of its components, then
// the children. On deactivation OnDisable runs and the object's frame tasks stop.
void GameObject::PropagateActive(bool parentActive) {
    bool now = activeSelf_ && parentActive && !template_ && !dying_;
    // Stopping here also skips the children, whose state depends only on this result and their own
    // activeSelf_. A child switched on under an inactive parent thus runs nothing now and gets its
    // turn when the parent is activated.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // A hook may drop the last owning pointer to this object, so it is held until the walk ends.
    auto keep = shared_from_this();
    auto snapshot = components_;
    if (now) {
        for (auto& c : snapshot) {
            auto* b = dynamic_cast<Behaviour*>(c.get());
            if (!b || b->IsDestroyed() || b->dying_) continue;
            if (!b->awoken_) {
                b->awoken_ = true;
                b->Awake();
            }
            // The nested call has already handled the components and children, so going on would
            // enable things on an inactive object.
            if (!activeInHierarchy_) return;  // a hook deactivated us again
            if (b->enabled_ && !b->enabledState_ && !b->IsDestroyed()) {
                b->enabledState_ = true;
                Runtime::Get().Register(b);
                b->OnEnable();
            }
            if (!activeInHierarchy_) return;
        }
    } else {
        CallDisable(true);
    }
    auto children = transform_->children_;
    for (auto& child : children) {
        if (child->transform_->parent_ != transform_) continue;  // moved away by a hook
        // Passes the current flag instead of `now`, since a hook may have changed it meanwhile.
        child->PropagateActive(activeInHierarchy_);
    }
}

void GameObject::CallDisable(bool stopTasks) {
    auto snapshot = components_;
    for (auto& c : snapshot) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (!b) continue;
        if (b->enabledState_) {
            // Cleared before the hook, so a nested deactivation cannot call OnDisable a second
            // time.
            b->enabledState_ = false;
            Runtime::Get().Unregister(b);
            b->OnDisable();
        }
        if (stopTasks) b->StopAllTasks();
    }
}

void GameObject::CallDestroyHooks() {
    auto snapshot = components_;
    for (auto& c : snapshot) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        if (!b || b->IsDestroyed()) continue;
        b->dying_ = true;
        Runtime::Get().CancelTimedCalls(b);
        b->StopAllTasks();
        // A component whose object was never active has had no Awake, and so gets no OnDestroy
        // either.
        if (b->awoken_) b->OnDestroy();
    }
    auto children = transform_->children_;
    for (auto& child : children) child->CallDestroyHooks();
}

void GameObject::MarkTreeDestroyed() {
    for (auto& c : components_) {
        // The lasting destroyed mark takes over from dying_, which only covers the time while
        // hooks run. DestroyNow refuses a repeat on either.
        c->dying_ = false;
        c->MarkDestroyed();
    }
    dying_ = false;
    MarkDestroyed();
    for (auto& child : transform_->children_) child->MarkTreeDestroyed();
}

std::shared_ptr<GameObject> GameObject::DetachFromOwner() {
    // Taken before the erase, as the owner's list may hold the last reference. A template root has
    // neither parent nor scene and passes through unchanged.
    auto self = std::static_pointer_cast<GameObject>(shared_from_this());
    if (Transform* p = transform_->parent_) {
        auto& list = p->children_;
        list.erase(std::remove(list.begin(), list.end(), self), list.end());
        transform_->parent_ = nullptr;
    } else if (scene_) {
        auto& list = scene_->roots_;
        list.erase(std::remove(list.begin(), list.end(), self), list.end());
        scene_ = nullptr;
    }
    return self;
}

void GameObject::DestroyNow() {
    if (IsDestroyed() || dying_) return;
    auto keep = std::static_pointer_cast<GameObject>(shared_from_this());
    // OnDisable over the whole tree first, then OnDestroy, as the engines do.
    Visit([](GameObject* go) {
        // Set before OnDisable runs, so a hook that calls SetActive(true) cannot revive the
        // object: PropagateActive treats a dying object as inactive.
        go->dying_ = true;
        if (go->activeInHierarchy_) {
            go->activeInHierarchy_ = false;
            go->CallDisable(true);
        }
        return true;
    });
    CallDestroyHooks();
    MarkTreeDestroyed();
    DetachFromOwner();
    // Breaking the tree here frees children that nothing else holds once `keep` goes.
    std::vector<std::shared_ptr<GameObject>> doomed;
    // Collected first and unlinked afterwards, because Visit reads children_ after its callback;
    // clearing the list inside the callback would end the walk at the root.
    Visit([&](GameObject* go) {
        doomed.push_back(std::static_pointer_cast<GameObject>(go->shared_from_this()));
        return true;
    });
    for (auto& go : doomed) {
        go->transform_->children_.clear();
        go->transform_->parent_ = nullptr;
    }
}

bool GameObject::Visit(const std::function<bool(GameObject*)>& fn) {
    if (!fn(this)) return false;
    // Copied after fn has run, so children that fn adds to this object are visited too. A false
    // from any depth ends the whole walk, not just that branch.
    auto children = transform_->children_;
    for (auto& child : children)
        if (!child->Visit(fn)) return false;
    return true;
}

GameObject* GameObject::Find(const std::string& name) {
    GameObject* found = nullptr;
    auto slash = name.find('/');
    if (slash != std::string::npos) {
        std::string path = name;
        // "/Menu/Play" becomes "Menu/Play", giving first "Menu" and rest "Play". "/Menu" leaves
        // rest empty and means the root itself.
        if (!path.empty() && path[0] == '/') path = path.substr(1);
        slash = path.find('/');
        std::string first = path.substr(0, slash);
        std::string rest = slash == std::string::npos ? "" : path.substr(slash + 1);
        detail::ForEachLoadedRoot([&](GameObject* root) {
            // Several roots may share a name, so a root that is inactive or lacks the path does
            // not end the search.
            if (root->name() != first || !root->activeInHierarchy_) return true;
            Transform* t = rest.empty() ? root->transform_ : root->transform_->Find(rest);
            if (t && t->gameObject()->activeInHierarchy_) found = t->gameObject();
            return found == nullptr;
        });
        return found;
    }
    detail::ForEachLoadedRoot([&](GameObject* root) {
        root->Visit([&](GameObject* go) {
            if (!go->activeInHierarchy_) return true;
            if (go->name() == name) {
                found = go;
                return false;
            }
            return true;
        });
        return found == nullptr;
    });
    return found;
}

namespace detail {
// A false from fn ends the walk over all scenes, not only the current one.
void ForEachLoadedRoot(const std::function<bool(GameObject*)>& fn) {
    auto& rt = Runtime::Get();
    for (auto& scene : rt.scenes()) {
        if (!scene->isLoaded()) continue;
        auto roots = scene->GetRootGameObjects();
        for (auto* r : roots)
            if (!fn(r)) return;
    }
}
}  // namespace detail

}  // namespace Engine
