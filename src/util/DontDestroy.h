// Keeps its scene object alive across scene loads, from its first frame on.
#pragma once

#include "platform/engine/Component.h"

namespace Tovela {

class DontDestroy : public Engine::Behaviour {
protected:
    void Start() override;
};

}  // namespace Tovela
