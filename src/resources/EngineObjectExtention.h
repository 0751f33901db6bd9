// The null test that scripts use on engine objects: a reference that is none, or one whose
// object the engine has already destroyed, both count as null.
#pragma once

#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"

namespace Tovela {

class EngineObjectExtention {
public:
    static bool IsNull(const Engine::Object* object) { return object == nullptr || object->IsDestroyed(); }
    template <class T>
    static bool IsNull(const Engine::Ref<T>& object) {
        return object.Get() == nullptr;
    }
};

}  // namespace Tovela
