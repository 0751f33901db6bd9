// Reports the pointer events of an event trigger to a script as numbers: drag 0, down 1, up 2,
// exit 3. On its first frame it adds the down, up and exit entries to `eventTrigger`.
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventTrigger.h"

namespace Tovela {

class EventTriggerUtil : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<EventTriggerUtil>& b) {
        b.Field("eventTrigger", &EventTriggerUtil::eventTrigger);
    }

    Engine::Ref<Engine::EventTrigger> eventTrigger;
    std::function<void(int)> onEvent;

    void OnDragCallBack(Engine::BaseEventData* /*eventData*/) { Report(0); }
    void OnDownCallBack(Engine::BaseEventData* /*eventData*/) { Report(1); }
    void OnUpCallBack(Engine::BaseEventData* /*eventData*/) { Report(2); }
    void OnExitCallBack(Engine::BaseEventData* /*eventData*/) { Report(3); }

    void Start() override;

private:
    void Report(int code) {
        if (auto fn = onEvent) fn(code);
    }
};

}  // namespace Tovela
