// A canvas group: one place to fade, lock or let clicks through a whole branch of UI.
//
//   alpha               multiplies into the colour of every graphic at and below the group's
//                       object (and into nested groups' alphas)
//   interactable        false makes every selectable below refuse input (shown disabled)
//   blocksRaycasts      false makes the graphics below invisible to pointer hit tests, so what
//                       lies behind them takes the pointer
//   ignoreParentGroups  stops the walk up: groups above this one have no say below it
//
// Only enabled groups on active objects count. The walk from a graphic goes up its parents,
// group by group, and stops after the first group that ignores its parents.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

class CanvasGroup : public Behaviour {
public:
    static void Reflect(TypeBuilder<CanvasGroup>& b) {
        b.Field("alpha", &CanvasGroup::alpha)
            .Field("interactable", &CanvasGroup::interactable)
            .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
            .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    }

    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // What the groups at and above `t` say about it.
    static float AlphaAt(const Transform* t);
    static bool InteractableAt(const Transform* t);
    static bool BlocksRaycastsAt(const Transform* t);
};

}  // namespace Engine
