#include "ui/EventTriggerUtil.h"

namespace Tovela {

using namespace Engine;

void EventTriggerUtil::Start() {
    EventTrigger* trigger = eventTrigger.Get();
    if (!trigger) return;
    // The entries hold the component weakly: a trigger that outlives it calls nothing.
    Ref<EventTriggerUtil> self(this);
    auto relay = [self](void (EventTriggerUtil::*fn)(BaseEventData*)) {
        return [self, fn](BaseEventData* e) {
            if (EventTriggerUtil* u = self.Get()) (u->*fn)(e);
        };
    };
    trigger->AddListener(EventTriggerType::PointerDown, relay(&EventTriggerUtil::OnDownCallBack));
    trigger->AddListener(EventTriggerType::PointerUp, relay(&EventTriggerUtil::OnUpCallBack));
    trigger->AddListener(EventTriggerType::PointerExit, relay(&EventTriggerUtil::OnExitCallBack));
}

}  // namespace Tovela
