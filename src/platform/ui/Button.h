// A button: `onClick` fires on a left click while the button is active and interactable.
#pragma once

#include "platform/engine/Event.h"
#include "platform/ui/Selectable.h"

namespace Engine {

class Button : public Selectable, public IPointerClickHandler {
public:
    static void Reflect(TypeBuilder<Button>& b) { b.Base<Selectable>(); }

    Event<> onClick;

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace Engine
