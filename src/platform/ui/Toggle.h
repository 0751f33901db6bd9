// A toggle: a left click flips `isOn` while it is active and interactable; `onValueChanged`
// reports every change of the value, whether by click or by code.
#pragma once

#include "platform/engine/Event.h"
#include "platform/ui/Selectable.h"

namespace Engine {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    static void Reflect(TypeBuilder<Toggle>& b) {
        b.Base<Selectable>().Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify);
    }

    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Fires onValueChanged when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    void OnPointerClick(PointerEventData& eventData) override;

private:
    bool isOn_ = true;
};

}  // namespace Engine
