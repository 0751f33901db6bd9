// Conversions between screen points and UI rectangles. A null camera means an overlay canvas,
// whose world space is the screen in pixels; with a camera the screen point becomes a ray
// through the camera and meets the rectangle's plane.
#pragma once

#include "platform/engine/Math.h"
#include "platform/ui/Camera.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

class RectTransformUtility {
public:
    // False when the ray misses the rectangle's plane (edge-on, or the plane is behind it).
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   const Camera* cam, Vector3& worldPoint);
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   const Camera* cam, Vector2& localPoint);
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                             const Camera* cam = nullptr);
    static Vector2 WorldToScreenPoint(const Camera* cam, Vector3 worldPoint);
    static Ray ScreenPointToRay(const Camera* cam, Vector2 screenPoint);
};

}  // namespace Engine
