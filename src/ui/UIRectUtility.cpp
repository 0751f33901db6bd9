/*
 * Takes world x and y as a screen point, with a null camera, and drops z.
 */
#include "ui/UIRectUtility.h"

#include "platform/ui/RectTransformUtility.h"

namespace Tovela {

using namespace Engine;

Vector3 UIRectUtility::ToLocalPoint(RectTransform* one, Transform* two) const {
    // A missing `two` gives the same value as a point at the local origin, so callers cannot tell
    // the two apart.
    if (!two) return Vector3::zero();
    return ToLocalPointByPos(one, two->position());
}

Vector3 UIRectUtility::ToLocalPointByPos(RectTransform* one, Vector3 position) const {
    Vector2 local;
    RectTransformUtility::ScreenPointToLocalPointInRectangle(one, {position.x, position.y}, nullptr, local);
    return {local.x, local.y, 0};
}

bool UIRectUtility::JudgeOverlap(RectTransform* rt1, RectTransform* rt2) const {
    // A missing rectangle counts as no overlap.
    if (!rt1 || !rt2) return false;
    for (const Vector3& c : rt2->GetWorldCorners())
        if (RectTransformUtility::RectangleContainsScreenPoint(rt1, {c.x, c.y}, nullptr)) return true;
    return false;
}

}  // namespace Tovela
