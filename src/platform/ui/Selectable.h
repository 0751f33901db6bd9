// The base of interactive widgets (button, toggle, slider): whether it takes input, the
// graphic that shows its state, and the state itself as the pointer moves over and presses it.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/Graphic.h"

namespace Engine {

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    static void Reflect(TypeBuilder<Selectable>& b) {
        b.Field("interactable", &Selectable::interactable).Field("targetGraphic", &Selectable::targetGraphic);
    }

    bool interactable = true;
    Ref<Graphic> targetGraphic;

    // Its own flag and the canvas groups above it (see CanvasGroup).
    bool IsInteractable() const;
    // Active, enabled and interactable: what a click needs.
    bool IsActive() const { return isActiveAndEnabled(); }
    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }

    void Awake() override;
    void OnDisable() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
};

}  // namespace Engine
