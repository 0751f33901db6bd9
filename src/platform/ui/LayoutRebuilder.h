// Runs layout passes. Every enabled layout controller (a layout group, a content size fitter)
// registers itself; at the start of every frame each layout root is laid out once, a root
// being a controller's object or, while its parent has a layout group, the topmost such parent.
// Layout is not change-tracked: a pass costs the elements below the roots, every frame.
//
// A pass over one root: horizontal inputs bottom-up, horizontal controllers top-down (self
// controllers before groups on one object), then the same vertically. It descends only into
// objects that take part in layout (that carry a layout element or controller), so a plain
// object stops it.
//
// Code that needs the layout of what it just changed, in the same frame, calls
// ForceRebuildLayoutImmediate (on the root) or RebuildAll.
#pragma once

#include "platform/ui/RectTransform.h"

namespace Engine {

class Component;

class LayoutRebuilder {
public:
    static void ForceRebuildLayoutImmediate(RectTransform* root);
    // One pass over every root now.
    static void RebuildAll();
    // Layout once per frame: the first call of a frame runs RebuildAll, later ones nothing
    // (a scroll view asks for it before it measures its content).
    static void EnsureRebuilt();

    // Controllers register while enabled.
    static void Register(Component* controller);
    static void Unregister(Component* controller);
};

}  // namespace Engine
