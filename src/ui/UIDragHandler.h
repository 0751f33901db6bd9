// Forwards the pointer and drag events of its object to script callbacks, each called with the
// event data when set. `instanceId` is the object's engine instance id, for scripts that keep
// tables by object.
#pragma once

#include <functional>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventInterfaces.h"

namespace Tovela {

class UIDragHandler : public Engine::Behaviour,
                      public Engine::IPointerDownHandler,
                      public Engine::IPointerClickHandler,
                      public Engine::IPointerUpHandler,
                      public Engine::IBeginDragHandler,
                      public Engine::IDragHandler,
                      public Engine::IEndDragHandler {
public:
    using Action = std::function<void(Engine::PointerEventData)>;

    static void Reflect(Engine::TypeBuilder<UIDragHandler>& b) { b.Field("instanceId", &UIDragHandler::instanceId); }

    Action OnPointerDownAction;
    Action OnPointerClickAction;
    Action OnPointerUpAction;
    Action OnBeginDragAction;
    Action OnDragAction;
    Action OnEndDragAction;
    int instanceId = 0;

    int GetID() const { return instanceId; }
    static Engine::Vector3 Add(Engine::Vector3 a, Engine::Vector3 b) { return a + b; }
    static Engine::Vector3 Sub(Engine::Vector3 a, Engine::Vector3 b) { return a - b; }

    void Awake() override;
    void OnPointerDown(Engine::PointerEventData& e) override { Call(OnPointerDownAction, e); }
    void OnPointerClick(Engine::PointerEventData& e) override { Call(OnPointerClickAction, e); }
    void OnPointerUp(Engine::PointerEventData& e) override { Call(OnPointerUpAction, e); }
    void OnBeginDrag(Engine::PointerEventData& e) override { Call(OnBeginDragAction, e); }
    void OnDrag(Engine::PointerEventData& e) override { Call(OnDragAction, e); }
    void OnEndDrag(Engine::PointerEventData& e) override { Call(OnEndDragAction, e); }

private:
    static void Call(const Action& action, const Engine::PointerEventData& e) {
        // A copy: the callback may replace the callback it was called through.
        if (Action a = action) a(e);
    }
};

}  // namespace Tovela
