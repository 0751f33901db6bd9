// Relays the animation events of its object's clips to a script: a clip's event key that calls
// "Event" with a text calls `OnEvent` with that text.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace Tovela {

class AnimatorEvent : public Engine::Behaviour {
public:
    std::function<void(std::string)> OnEvent;

    void Event(const std::string& _eventName) {
        if (auto fn = OnEvent) fn(_eventName);
    }
};

}  // namespace Tovela
