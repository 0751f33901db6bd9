/*
 * Each screen test builds on the one before it: a screen point becomes a ray, the ray meets the
 * rectangle's plane, the hit moves into the rectangle's local space, and that local point is
 * tested against its rect. A failed step returns false and leaves the output point at zero. No
 * state is kept between calls.
 */
#include "platform/ui/RectTransformUtility.h"

#include <cmath>

namespace Engine {

Ray RectTransformUtility::ScreenPointToRay(const Camera* cam, Vector2 p) {
    if (cam) return cam->ScreenPointToRay({p.x, p.y, 0});
    // The start at z = -100 limits what can be hit: with forward() as +z, a rectangle at z = -150
    // gives t = -50 and counts as a miss.
    return {{p.x, p.y, -100}, Vector3::forward()};
}

Vector2 RectTransformUtility::WorldToScreenPoint(const Camera* cam, Vector3 world) {
    if (!cam) return {world.x, world.y};
    Vector3 s = cam->WorldToScreenPoint(world);
    return {s.x, s.y};
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector3& worldPoint) {
    worldPoint = Vector3::zero();
    if (!rect) return false;
    const Ray ray = ScreenPointToRay(cam, screenPoint);
    const Vector3 normal = rect->rotation() * Vector3(0, 0, -1);
    const float denom = Vector3::Dot(ray.direction, normal);
    // The ray runs almost parallel to the plane here, and dividing by so small a value would throw
    // the hit point far off or to infinity.
    if (std::fabs(denom) < 1e-6f) return false;
    const float t = Vector3::Dot(rect->position() - ray.origin, normal) / denom;
    if (t < 0) return false;
    worldPoint = ray.GetPoint(t);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                              const Camera* cam, Vector2& localPoint) {
    localPoint = Vector2::zero();
    Vector3 world;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, world)) return false;
    const Vector3 local = rect->InverseTransformPoint(world);
    localPoint = {local.x, local.y};
    return true;
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                                        const Camera* cam) {
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, cam, local)) return false;
    return rect->rect().Contains(local);
}

}  // namespace Engine
