// A group of toggles of which at most one is on: a toggle turning on turns the others off.
// Unless `allowSwitchOff`, one is always on: the last one cannot be turned off, and a group that
// starts with none on turns its first toggle on.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

class Toggle;

class ToggleGroup : public Behaviour {
public:
    static void Reflect(TypeBuilder<ToggleGroup>& b) { b.Field("allowSwitchOff", &ToggleGroup::allowSwitchOff); }

    bool allowSwitchOff = false;

    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    Toggle* GetFirstActiveToggle() const;
    // Turns every toggle off, whatever allowSwitchOff says.
    void SetAllTogglesOff(bool sendCallback = true);
    // Turns the others off.
    void NotifyToggleOn(Toggle* toggle, bool sendCallback = true);
    // Several on: only the first stays on. None on and switching off not allowed: the first
    // toggle turns on.
    void EnsureValidState();

    void RegisterToggle(Toggle* toggle);
    void UnregisterToggle(Toggle* toggle);
    const std::vector<Ref<Toggle>>& toggles() const { return toggles_; }

    void Start() override { EnsureValidState(); }
    void OnEnable() override { EnsureValidState(); }

private:
    friend class Toggle;
    bool AnyOtherOn(const Toggle* except) const;

    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace Engine
