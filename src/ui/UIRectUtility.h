// Coordinate helpers between UI rectangles and positions, for an overlay canvas (world space is
// the screen in pixels; no camera).
#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Transform.h"
#include "platform/ui/RectTransform.h"
#include "util/MonoSingleton.h"

namespace Tovela {

class UIRectUtility : public MonoSingleton<UIRectUtility> {
public:
    // `two`'s world position, taken as a screen point, in `one`'s local coordinates (z = 0).
    Engine::Vector3 ToLocalPoint(Engine::RectTransform* one, Engine::Transform* two) const;
    Engine::Vector3 ToLocalPointByPos(Engine::RectTransform* one, Engine::Vector3 position) const;
    // True when a world corner of rt2, taken as a screen point, lies inside rt1. One-sided:
    // rt1 inside rt2 with no corner of rt2 in it is false.
    bool JudgeOverlap(Engine::RectTransform* rt1, Engine::RectTransform* rt2) const;
};

}  // namespace Tovela
