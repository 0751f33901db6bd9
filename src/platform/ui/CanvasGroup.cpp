/*
 * Answers what the enabled groups at and above a transform say about its alpha, input and hit
 * tests, through one upward walk that calls back for each group. Nothing is cached, so a query
 * sees changes at once but costs a walk.
 */
#include "platform/ui/CanvasGroup.h"

#include <algorithm>

#include "platform/engine/GameObject.h"

namespace Engine {

namespace {

// Visits the groups that apply to `t`, nearest first; `fn` returns false to stop early.
template <class F>
void ForEachGroup(const Transform* t, F fn) {
    for (; t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->isActiveAndEnabled()) continue;
            if (!fn(*g)) return;
            // Acted on only after the loop, so other groups on the same object still count.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}

}  // namespace

float CanvasGroup::AlphaAt(const Transform* t) {
    float a = 1;
    ForEachGroup(t, [&](const CanvasGroup& g) {
        // Clamped per group: 0.5 inside 0.5 gives 0.25, and 3 counts as 1.
        a *= std::clamp(g.alpha, 0.f, 1.f);
        return true;
    });
    return a;
}

bool CanvasGroup::InteractableAt(const Transform* t) {
    bool yes = true;
    ForEachGroup(t, [&](const CanvasGroup& g) {
        // The first refusal ends the walk, so no group higher up can undo it.
        yes = g.interactable;
        return yes;
    });
    return yes;
}

bool CanvasGroup::BlocksRaycastsAt(const Transform* t) {
    bool yes = true;
    ForEachGroup(t, [&](const CanvasGroup& g) {
        yes = g.blocksRaycasts;
        return yes;
    });
    return yes;
}

}  // namespace Engine
