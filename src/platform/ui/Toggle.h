// A toggle: a left click flips `isOn` while it is active and interactable; `onValueChanged`
// reports every change of the value, whether by click or by code. In a toggle group, turning
// one on turns the others off, and the last one on cannot be turned off unless the group
// allows switching off.
#pragma once

#include "platform/engine/Event.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/ToggleGroup.h"

namespace Engine {

class Toggle : public Selectable, public IPointerClickHandler {
public:
    static void Reflect(TypeBuilder<Toggle>& b) {
        b.Base<Selectable>()
            .Property("isOn", &Toggle::isOn, &Toggle::SetIsOnWithoutNotify)
            .Property("group", &Toggle::groupRef, &Toggle::SetGroupRef);
    }

    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    // Fires onValueChanged when the value changes.
    void SetIsOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    ToggleGroup* group() const { return group_.Get(); }
    void SetGroup(ToggleGroup* group);

    void OnPointerClick(PointerEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool value, bool notify);
    Ref<ToggleGroup> groupRef() const { return group_; }
    void SetGroupRef(Ref<ToggleGroup> g) { SetGroup(g.Get()); }

    bool isOn_ = true;
    Ref<ToggleGroup> group_;
};

}  // namespace Engine
