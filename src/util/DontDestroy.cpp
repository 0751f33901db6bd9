/*
 * Hands the component's own game object to the engine's DontDestroyOnLoad.
 */
#include "util/DontDestroy.h"

namespace Tovela {

void DontDestroy::Start() { Engine::Object::DontDestroyOnLoad(gameObject()); }

}  // namespace Tovela
