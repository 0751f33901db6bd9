#include "platform/ui/EventTrigger.h"

namespace Engine {

void EventTrigger::AddListener(EventTriggerType type, std::function<void(BaseEventData*)> fn) {
    Entry e;
    e.eventID = type;
    e.callback.Add(std::move(fn));
    triggers.push_back(std::move(e));
}

void EventTrigger::Run(EventTriggerType type, BaseEventData& e) {
    // By index: a callback may add entries (they run from the next event on).
    const size_t count = triggers.size();
    for (size_t i = 0; i < count && i < triggers.size(); ++i) {
        if (triggers[i].eventID != type) continue;
        auto callback = triggers[i].callback;  // the list may grow under it
        callback.Invoke(&e);
    }
}

}  // namespace Engine
