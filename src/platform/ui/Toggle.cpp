/*
 * Funnels clicks and both public setters through Set, which applies the group's rule before the
 * value changes. Group membership follows the enabled state: OnEnable registers and OnDisable
 * unregisters, while group_ itself is kept so that re-enabling rejoins.
 */
#include "platform/ui/Toggle.h"

#include "platform/ui/ToggleGroup.h"

namespace Engine {

void Toggle::Set(bool value, bool notify) {
    if (value == isOn_) return;
    ToggleGroup* g = group_.Get();
    const bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
    // The last toggle on in a group that does not allow switching off stays on.
    if (grouped && !value && !g->allowSwitchOff && !g->AnyOtherOn(this)) return;
    // Stored before the group is told, so listeners of the toggles being switched off already see
    // this one on; its own event comes last.
    isOn_ = value;
    if (grouped && value) g->NotifyToggleOn(this, notify);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::SetIsOn(bool value) { Set(value, true); }

void Toggle::SetGroup(ToggleGroup* g) {
    if (ToggleGroup* old = group_.Get(); old && old != g) old->UnregisterToggle(this);
    group_ = g;
    // A toggle that is inactive now is registered later by OnEnable.
    if (g && isActiveAndEnabled()) g->RegisterToggle(this);
    if (g && isOn_ && isActiveAndEnabled() && g->isActiveAndEnabled()) g->NotifyToggleOn(this, true);
}

void Toggle::OnEnable() {
    if (ToggleGroup* g = group_.Get()) g->RegisterToggle(this);
}

void Toggle::OnDisable() {
    Selectable::OnDisable();
    if (ToggleGroup* g = group_.Get()) g->UnregisterToggle(this);
}

void Toggle::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    if (!IsActive() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

}  // namespace Engine
