// A rectangular mask: graphics below this object draw only inside its rectangle (as the frame
// sees it: a turned mask clips to the box around it). Scroll views clip their viewport the
// same way without one.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

class RectMask2D : public Behaviour {
public:
    static void Reflect(TypeBuilder<RectMask2D>&) {}
};

}  // namespace Engine
