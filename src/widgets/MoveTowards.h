// One step of a straight move at a capped speed: `from` moved toward `to` by at most
// `maxDistance`, landing on `to` exactly once it is that close. The Plinko and keno balls step
// with it every frame.
#pragma once

#include "platform/engine/Math.h"

namespace Tovela {

inline Engine::Vector3 MoveTowards(Engine::Vector3 from, Engine::Vector3 to, float maxDistance) {
    const Engine::Vector3 d = to - from;
    const float distance = d.magnitude();
    if (distance <= maxDistance || distance == 0) return to;
    return from + d / distance * maxDistance;
}

}  // namespace Tovela
