// The root of every engine object: scene objects, components and assets (textures, clips,
// templates). An object has an instance id and a name, and once destroyed it reads as null
// through every `Ref<T>` held on it, which is how scripts and native code hold objects without
// owning them.
//
// Ownership: scene objects are owned by their scene or parent transform, components by their
// scene object, assets by whoever loaded them (a bundle, a cache). Nothing outside that tree
// keeps a strong reference for longer than a call.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Engine {

class GameObject;
class Transform;

// Which engine bookkeeping an object stays out of (bit flags, the engines' values). A material
// made at run time by an effect carries DontSave: it is neither written with a scene nor swept
// away by a clean-up of assets that nothing seems to reference.
enum class HideFlags : int {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};

constexpr HideFlags operator|(HideFlags a, HideFlags b) {
    return static_cast<HideFlags>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasHideFlag(HideFlags flags, HideFlags flag) {
    return (static_cast<int>(flags) & static_cast<int>(flag)) == static_cast<int>(flag);
}

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int GetInstanceID() const { return instanceId_; }
    virtual std::string name() const { return name_; }
    virtual void SetName(const std::string& n) { name_ = n; }

    HideFlags hideFlags = HideFlags::None;

    // True once the destruction has been carried out (not merely requested).
    bool IsDestroyed() const { return destroyed_; }

    // Destruction is deferred to the end of the frame (or `delay` seconds of scaled time later).
    // Destroying twice, or destroying a null object, does nothing.
    static void Destroy(Object* obj, float delay = 0);
    static void DestroyImmediate(Object* obj);

    // A deep copy of a scene object or template, placed under `parent` (or at the root of the
    // active scene). References that point inside the copied hierarchy are remapped to the copies.
    static GameObject* Instantiate(GameObject* original, Transform* parent = nullptr,
                                   bool worldPositionStays = false);
    template <class T>
    static T* Instantiate(T* originalComponent, Transform* parent = nullptr);

    // Keeps the object's root alive across single-mode scene loads (it moves to the keep-alive
    // scene). Called on a child, it keeps the child's root.
    static void DontDestroyOnLoad(Object* obj);

    // Searches the loaded scenes (the keep-alive scene included) in root order, depth first.
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);
    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);

protected:
    Object();
    // Carries out the destruction. Subclasses release what they hold; the base marks the object.
    virtual void DestroyNow() { destroyed_ = true; }
    void MarkDestroyed() { destroyed_ = true; }

private:
    friend class Runtime;
    friend class GameObject;
    friend class Component;
    friend class Behaviour;
    int instanceId_;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    bool dying_ = false;  // destruction under way: hooks still see the object as alive
    std::string name_;
};

}  // namespace Engine
