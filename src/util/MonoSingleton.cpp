/*
 * Finds the scene object "Boot", or creates it and keeps it alive across scene loads.
 */
#include "util/MonoSingleton.h"

namespace Tovela::detail {

Engine::GameObject* BootObject() {
    if (Engine::GameObject* boot = Engine::GameObject::Find("Boot")) return boot;
    Engine::GameObject* boot = Engine::GameObject::Create("Boot");
    Engine::Object::DontDestroyOnLoad(boot);
    return boot;
}

}  // namespace Tovela::detail
