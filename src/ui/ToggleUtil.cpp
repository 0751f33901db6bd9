/*
 * Mirrors a toggle's state onto two groups of objects, from Start until OnDestroy unsubscribes.
 */
#include "ui/ToggleUtil.h"

using namespace Engine;

void ToggleUtil::Start() {
    Toggle* t = toggle.Get();
    if (!t) return;
    Ref<ToggleUtil> self(this);
    subscription_ = t->onValueChanged.Add([self](bool on) {
        if (ToggleUtil* u = self.Get()) u->OnToggleValueChange(on);
    });
    // Kept apart from the public field, so OnDestroy unsubscribes from this toggle even if
    // `toggle` has changed.
    subscribed_ = t;
    OnToggleValueChange(t->isOn());
}

void ToggleUtil::OnDestroy() {
    if (Toggle* t = subscribed_.Get()) t->onValueChanged.Remove(subscription_);
}

void ToggleUtil::OnToggleValueChange(bool ison) {
    for (auto& go : isOnShow)
        if (go) go->SetActive(ison);
    // Runs second, so an object in both lists follows this one.
    for (auto& go : isOnHide)
        if (go) go->SetActive(!ison);
}
