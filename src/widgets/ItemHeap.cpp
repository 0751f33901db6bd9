#include "widgets/ItemHeap.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Transform.h"

using namespace Engine;

void ItemHeap::RefreshItem() {
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i)
        t->GetChild(i)->SetLocalPosition({xDistance * static_cast<float>(i), yDistance * static_cast<float>(i), 0});
}

void ItemHeap::ClearChild() {
    Transform* t = transform();
    // Bounded by the count at the start: a child whose destruction hook adds another must not
    // keep the loop going for ever.
    for (int left = t->childCount(); left > 0 && t->childCount() > 0; --left)
        Object::DestroyImmediate(t->GetChild(0)->gameObject());
}
