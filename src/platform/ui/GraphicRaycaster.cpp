/*
 * Hit-tests the graphics of one canvas against a screen point. Enabling and disabling keep a
 * shared list of raw pointers in the order of enabling. A raycast gathers the graphics of the
 * whole root canvas in draw order, drops those that belong to another canvas or fail a test, and
 * appends a result for each one left without clearing the vector.
 */
#include "platform/ui/GraphicRaycaster.h"

#include <algorithm>

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransformUtility.h"

namespace Engine {

namespace {

std::vector<GraphicRaycaster*>& Registry() {
    static std::vector<GraphicRaycaster*> raycasters;
    return raycasters;
}

// Every active, enabled graphic under `root`, in draw order (parents before children, earlier
// siblings before later ones).
void CollectInDrawOrder(GameObject* go, std::vector<Graphic*>& out) {
    if (!go->activeInHierarchy()) return;
    for (Graphic* g : go->GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) out.push_back(g);
    for (auto& child : go->transform()->childObjects()) CollectInDrawOrder(child.get(), out);
}

}  // namespace

const std::vector<GraphicRaycaster*>& GraphicRaycaster::allRaycasters() { return Registry(); }

void GraphicRaycaster::OnEnable() { Registry().push_back(this); }

void GraphicRaycaster::OnDisable() { std::erase(Registry(), this); }

Canvas* GraphicRaycaster::canvas() const { return GetComponent<Canvas>(); }

Camera* GraphicRaycaster::eventCamera() const {
    Canvas* c = canvas();
    return c ? c->eventCamera() : nullptr;
}

void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) const {
    Canvas* own = canvas();
    if (!own || !own->isActiveAndEnabled()) return;
    Camera* cam = eventCamera();
    const Vector2 point = eventData.position;
    if (cam) {
        const Vector3 v = cam->ScreenToViewportPoint({point.x, point.y, 0});
        if (v.x < 0 || v.x > 1 || v.y < 0 || v.y > 1) return;  // outside the camera's view
    }
    const Ray ray = RectTransformUtility::ScreenPointToRay(cam, point);
    const Vector3 viewForward = cam ? cam->transform()->rotation() * Vector3::forward() : Vector3::forward();

    std::vector<Graphic*> ordered;
    // Gathered from the root, not from this canvas, so that depths from nested canvases share one
    // numbering and can be compared. Graphics skipped below still use up their index.
    CollectInDrawOrder(own->rootCanvas()->gameObject(), ordered);
    for (size_t depth = 0; depth < ordered.size(); ++depth) {
        Graphic* g = ordered[depth];
        if (!g->raycastTarget || g->canvas() != own) continue;
        if (!CanvasGroup::BlocksRaycastsAt(g->transform())) continue;
        RectTransform* rt = g->rectTransform();
        if (!rt || !RectTransformUtility::RectangleContainsScreenPoint(rt, point, cam)) continue;
        if (!g->Raycast(point, cam)) continue;
        const Vector3 forward = rt->rotation() * Vector3::forward();
        // Edge-on graphics (dot 0) are dropped along with those turned away.
        if (ignoreReversedGraphics && Vector3::Dot(viewForward, forward) <= 0) continue;
        float distance = 0;
        if (cam) {
            // Ray against the rectangle's plane: seen head-on from 100 units away, the distance is
            // 100 / 1. A zero denominator means the ray runs parallel to the plane and has no
            // single crossing point.
            const float denom = Vector3::Dot(forward, ray.direction);
            if (denom == 0) continue;
            distance = Vector3::Dot(forward, rt->position() - ray.origin) / denom;
            if (distance < 0) continue;  // behind the camera
        }
        RaycastResult r;
        r.gameObject = g->gameObject();
        r.module = const_cast<GraphicRaycaster*>(this);
        r.eventCamera = cam;
        r.distance = distance;
        r.depth = static_cast<int>(depth);
        r.sortingOrder = own->effectiveSortingOrder();
        Vector3 onPlane;
        r.worldPosition = RectTransformUtility::ScreenPointToWorldPointInRectangle(rt, point, cam, onPlane)
                              ? onPlane
                              : ray.GetPoint(distance);
        // `forward` points away from the viewer on a graphic seen from the front, so the normal is
        // its opposite.
        r.worldNormal = -forward;
        r.screenPosition = point;
        results.push_back(r);
    }
}

}  // namespace Engine
