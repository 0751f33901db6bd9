// A node of the scene graph: a name, an active flag, a transform and a list of components.
//
// Scene objects are created into the active scene (or under a parent) and owned by the engine;
// code keeps raw pointers only for the length of a call and `Ref<T>` otherwise. A template is a
// scene object tree that lives outside every scene: it is never active, runs no hooks, and is
// copied with `Object::Instantiate`.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/engine/Object.h"

namespace Engine {

class Component;
class Transform;
class Scene;

class GameObject final : public Object {
public:
    // Use Create / CreateTemplate; the constructor is public only for make_shared.
    GameObject();
    ~GameObject() override;

    static GameObject* Create(const std::string& name = "GameObject", Transform* parent = nullptr);
    // A detached template root, owned by the caller (a bundle or a test).
    static std::shared_ptr<GameObject> CreateTemplate(const std::string& name);

    Transform* transform() const { return transform_; }

    template <class T>
    T* AddComponent();
    // Attaches an already constructed component (used by type factories).
    Component* AddComponent(std::shared_ptr<Component> component);

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    void SetActive(bool value);
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }

    // The scene this object belongs to (its root's), or nullptr for a template.
    Scene* scene() const;
    bool isTemplate() const;

    std::string tag = "Untagged";
    int layer = 0;

    // The first active object of that name in the loaded scenes; a name with '/' is a path from
    // a root object.
    static GameObject* Find(const std::string& name);

    // Visits this object and its descendants depth first; stops when fn returns false.
    bool Visit(const std::function<bool(GameObject*)>& fn);

private:
    friend class Object;
    friend class Component;
    friend class Transform;
    friend class Runtime;
    friend class Scene;

    void DestroyNow() override;
    void PropagateActive(bool parentActive);
    void CallDisable(bool stopTasks);
    void CallDestroyHooks();
    void MarkTreeDestroyed();
    std::shared_ptr<GameObject> DetachFromOwner();
    void ReplaceTransform(std::shared_ptr<Transform> replacement);
    void AttachFirstTransform(std::shared_ptr<Transform> t);

    std::vector<std::shared_ptr<Component>> components_;
    Transform* transform_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    Scene* scene_ = nullptr;  // set on root objects only
    bool template_ = false;   // set on template roots only
};

}  // namespace Engine

#define TOVELA_ENGINE_GAMEOBJECT_DEFINED
#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/engine/GameObjectTemplates.h"
