// Gives a card group an id: its scene object's engine instance id, taken on creation.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/TypeRegistry.h"

namespace Tovela {

class PokerGroupItem : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<PokerGroupItem>& b) {
        b.Field("pokerGroupItemId", &PokerGroupItem::pokerGroupItemId);
    }

    int pokerGroupItemId = 0;

    int GetID() const { return pokerGroupItemId; }
    void Awake() override { pokerGroupItemId = gameObject()->GetInstanceID(); }
};

}  // namespace Tovela
