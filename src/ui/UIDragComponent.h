// Lets the finger drag a panel: each drag event moves the object's rectangle by the pointer's
// movement since the last event (in screen pixels, added to the anchored position).
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/EventInterfaces.h"
#include "platform/ui/RectTransform.h"

class UIDragComponent : public Engine::Behaviour,
                        public Engine::IBeginDragHandler,
                        public Engine::IDragHandler,
                        public Engine::IEndDragHandler {
public:
    static void Reflect(Engine::TypeBuilder<UIDragComponent>& b) {
        b.Field("rectTransform", &UIDragComponent::rectTransform);
    }

    Engine::Ref<Engine::RectTransform> rectTransform;

    void Start() override;
    void OnBeginDrag(Engine::PointerEventData&) override {}
    void OnDrag(Engine::PointerEventData& eventData) override;
    void OnEndDrag(Engine::PointerEventData&) override {}
};
