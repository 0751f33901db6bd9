// Tells a script where a click began: the screen position of the press, then the world position
// of what the press hit.
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventInterfaces.h"

namespace Tovela {

class ButtonClickPoint : public Engine::Behaviour, public Engine::IPointerClickHandler {
public:
    std::function<void(Engine::Vector2)> OnPointClick;
    std::function<void(Engine::Vector3)> OnPointClickWordlPosition;

    void OnPointerClick(Engine::PointerEventData& eventData) override;
};

}  // namespace Tovela
