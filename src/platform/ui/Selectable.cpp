/*
 * Keeps the pointer flags that the enter, exit, down and up handlers set, and derives the widget's
 * state from them on request.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/CanvasGroup.h"

namespace Engine {

void Selectable::Awake() {
    if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
}

void Selectable::OnDisable() {
    // A disabled widget may miss the matching exit or up event, so both flags are dropped here.
    pointerInside_ = false;
    pointerDown_ = false;
}

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::InteractableAt(transform()); }

Selectable::SelectionState Selectable::currentSelectionState() const {
    // The order sets the priority: disabled hides pressed, and pressed hides highlighted.
    if (!IsInteractable()) return SelectionState::Disabled;
    if (pointerDown_) return SelectionState::Pressed;
    if (pointerInside_) return SelectionState::Highlighted;
    return SelectionState::Normal;
}

void Selectable::OnPointerDown(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) pointerDown_ = true;
}

void Selectable::OnPointerUp(PointerEventData& e) {
    if (e.button == PointerEventData::InputButton::Left) pointerDown_ = false;
}

void Selectable::OnPointerEnter(PointerEventData&) { pointerInside_ = true; }

void Selectable::OnPointerExit(PointerEventData&) { pointerInside_ = false; }

}  // namespace Engine
