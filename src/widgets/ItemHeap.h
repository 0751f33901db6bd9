// Lays its children out in an evenly offset pile: child i (in child order) sits at
// (xDistance × i, yDistance × i, 0). ClearChild destroys every child at once.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

class ItemHeap : public Engine::Behaviour {
public:
    template <class B>
    static void Reflect(B& b) {
        b.Field("xDistance", &ItemHeap::xDistance).Field("yDistance", &ItemHeap::yDistance);
    }

    float xDistance = 0;
    float yDistance = 0;

    void RefreshItem();
    void ClearChild();
};
