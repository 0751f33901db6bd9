/*
 * Holds the toggles that have registered and changes their isOn_ directly, as a friend of Toggle.
 * Going through Toggle::Set instead would call back into the group and let the last-one-on rule
 * refuse a change. Toggles call in when they enable, disable or turn on; EnsureValidState repairs
 * the whole set when the group starts or is enabled.
 */
#include "platform/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/ui/Toggle.h"

namespace Engine {

void ToggleGroup::RegisterToggle(Toggle* t) {
    if (!t) return;
    if (std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.emplace_back(t);
}

void ToggleGroup::UnregisterToggle(Toggle* t) {
    // Also drops references whose toggle is gone.
    std::erase_if(toggles_, [t](const Ref<Toggle>& r) { return !r || r.Unchecked() == t; });
}

bool ToggleGroup::AnyOtherOn(const Toggle* except) const {
    for (auto& r : toggles_)
        if (Toggle* t = r.Get(); t && t != except && t->isOn()) return true;
    return false;
}

bool ToggleGroup::AnyTogglesOn() const { return AnyOtherOn(nullptr); }

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> on;
    for (auto& r : toggles_)
        if (Toggle* t = r.Get(); t && t->isOn()) on.push_back(t);
    return on;
}

Toggle* ToggleGroup::GetFirstActiveToggle() const {
    auto on = ActiveToggles();
    return on.empty() ? nullptr : on.front();
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool sendCallback) {
    // A copy: a listener may move toggles between groups.
    auto list = toggles_;
    for (auto& r : list) {
        Toggle* t = r.Get();
        // A listener called earlier in the loop may have destroyed or switched off a later toggle,
        // so each is checked at its turn.
        if (!t || t == toggle || !t->isOn()) continue;
        t->isOn_ = false;
        if (sendCallback) t->onValueChanged.Invoke(false);
    }
}

void ToggleGroup::SetAllTogglesOff(bool sendCallback) {
    auto list = toggles_;
    for (auto& r : list) {
        Toggle* t = r.Get();
        if (!t || !t->isOn()) continue;
        t->isOn_ = false;
        if (sendCallback) t->onValueChanged.Invoke(false);
    }
}

void ToggleGroup::EnsureValidState() {
    // Dead references go first, so that front() below yields a live toggle.
    std::erase_if(toggles_, [](const Ref<Toggle>& r) { return !r; });
    if (toggles_.empty()) return;
    // Authored with several on: the first keeps its state.
    auto on = ActiveToggles();
    if (on.size() > 1) NotifyToggleOn(on.front(), true);
    if (allowSwitchOff || AnyTogglesOn()) return;
    Toggle* first = toggles_.front().Get();
    first->isOn_ = true;
    first->onValueChanged.Invoke(true);
}

}  // namespace Engine
