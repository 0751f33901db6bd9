// The base of singleton components: managers that live on a scene object for the whole run.
//
// `Instance()` finds an existing active component of type T in the loaded scenes, or creates a
// scene object named after T (without namespace) under the keep-alive object "Boot". The
// creation hook (Awake) records the first instance, keeps its object across scene loads and
// calls Init(). A subclass that defines its own Awake replaces this hook entirely; it is then
// found through the scene search of Instance().
#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace Tovela {

namespace detail {
// The scene object "Boot", created (and kept alive) when there is none.
Engine::GameObject* BootObject();
}  // namespace detail

template <class T>
class MonoSingleton : public Engine::Behaviour {
public:
    static T* Instance() {
        if (!mInstance) mInstance = Engine::Object::FindObjectOfType<T>();
        if (!mInstance) {
            Engine::GameObject* go = Engine::GameObject::Create(Engine::ShortTypeName(Engine::DemangledName(typeid(T))));
            T* created = go->AddComponent<T>();
            mInstance = created;
            go->transform()->SetParent(detail::BootObject()->transform());
        }
        return mInstance.Get();
    }

    // True when an instance exists, without creating one.
    static bool HasInstance() { return static_cast<bool>(mInstance); }

    // Does nothing; calling it through Instance() forces creation.
    void Startup() {}

    void DestroySelf() {
        Dispose();
        mInstance = nullptr;
        Engine::Object::Destroy(gameObject());
    }

    virtual void Init() {}
    virtual void Dispose() {}

protected:
    void Awake() override {
        if (!mInstance) mInstance = static_cast<T*>(this);
        Engine::Object::DontDestroyOnLoad(gameObject());
        Init();
    }

    static inline Engine::Ref<T> mInstance;
};

}  // namespace Tovela
