/*
 * Builds the sorted lists of what a camera, or the overlay pass, draws. One collector serves both:
 * it walks the active objects of the loaded scenes, turns their renderers and canvases into draw
 * items with their sort keys, and sorts these with the public comparison. A null camera stands for
 * the overlay pass throughout. The lists hold raw pointers and are built anew on each call, so
 * they are good only while the objects live.
 */
#include "platform/anim/DrawOrder.h"

#include <algorithm>
#include <functional>

#include "platform/anim/Renderer.h"
#include "platform/anim/SortingLayer.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace Engine {

namespace {

bool IsCanvasItem(const Canvas& c) { return c.isActiveAndEnabled() && (c.isRootCanvas() || c.overrideSorting); }

// The camera a canvas item is drawn by: none for overlays (and camera mode without a camera),
// the named camera, or every camera for world space (returned as the given `seer`).
bool SeenBy(const Canvas& item, const Camera* seer) {
    // The root's mode decides for a nested canvas too, so one that overrides sorting still goes to
    // the camera of its root.
    const Canvas* root = item.rootCanvas();
    switch (root->renderMode) {
        case RenderMode::ScreenSpaceOverlay: return seer == nullptr;
        case RenderMode::ScreenSpaceCamera: return root->worldCamera.Get() == seer;
        case RenderMode::WorldSpace: return seer != nullptr;
    }
    return false;
}

// Every active object of the loaded scenes, depth first, with its place in that walk.
void Walk(const std::function<void(GameObject*, int)>& visit) {
    int index = 0;
    std::function<void(GameObject*)> rec = [&](GameObject* go) {
        // An inactive object ends the descent, so its whole subtree is left out and takes no
        // index.
        if (!go->activeInHierarchy()) return;
        visit(go, index++);
        for (auto& child : go->transform()->childObjects()) rec(child.get());
    };
    for (auto& scene : Runtime::Get().scenes())
        for (GameObject* root : scene->GetRootGameObjects()) rec(root);
}

float DistanceFrom(const Camera* camera, Vector3 p) {
    if (!camera) return 0;
    const Vector3 forward = camera->transform()->rotation() * Vector3::forward();
    // Depth along the view, not straight-line distance: an object 10 ahead and 3 to the side is at
    // 10, one behind the camera is negative.
    return Vector3::Dot(p - camera->transform()->position(), forward);
}

std::vector<DrawItem> Collect(const Camera* camera) {
    std::vector<DrawItem> items;
    Walk([&](GameObject* go, int index) {
        if (camera) {
            // The mask of 31 keeps the shift within the 32 bits: layer 33 tests bit 1. Only
            // renderers are tested; canvases below are collected whatever their layer.
            const bool inMask = (camera->cullingMask & (1 << (go->layer & 31))) != 0;
            for (Renderer* r : go->GetComponents<Renderer>()) {
                if (!inMask || !r->isVisible()) continue;
                items.push_back({r, nullptr, SortingLayer::GetLayerValueFromID(r->sortingLayerID()), r->sortingOrder,
                                 DistanceFrom(camera, go->transform()->position()), index});
            }
        }
        for (Canvas* c : go->GetComponents<Canvas>()) {
            if (!IsCanvasItem(*c) || !SeenBy(*c, camera)) continue;
            items.push_back({nullptr, c, SortingLayer::GetLayerValueFromName(c->sortingLayerName),
                             c->effectiveSortingOrder(), DistanceFrom(camera, go->transform()->position()), index});
        }
    });
    // Items of one object can tie on every key; the stable sort then keeps renderers before
    // canvases.
    std::stable_sort(items.begin(), items.end(), DrawOrder::Beneath);
    return items;
}

}  // namespace

bool DrawOrder::Beneath(const DrawItem& a, const DrawItem& b) {
    if (a.sortingLayerValue != b.sortingLayerValue) return a.sortingLayerValue < b.sortingLayerValue;
    if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
    if (a.distance != b.distance) return a.distance > b.distance;
    return a.hierarchyIndex < b.hierarchyIndex;
}

std::vector<DrawItem> DrawOrder::ForCamera(const Camera& camera) { return Collect(&camera); }

std::vector<DrawItem> DrawOrder::Overlay() { return Collect(nullptr); }

std::vector<Camera*> DrawOrder::Cameras() {
    std::vector<Camera*> cams;
    for (Camera* c : Camera::allCameras())
        if (c->isActiveAndEnabled()) cams.push_back(c);
    // Cameras of equal depth keep the order of the full camera list.
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cams;
}

std::vector<Graphic*> DrawOrder::GraphicsOf(const Canvas& canvas) {
    std::vector<Graphic*> out;
    std::function<void(GameObject*, bool)> rec = [&](GameObject* go, bool top) {
        if (!go->activeInHierarchy()) return;
        // The starting canvas is exempt, or an item that overrides sorting would find no graphics
        // at all. For a nested one the return drops its whole subtree.
        if (!top)
            for (Canvas* c : go->GetComponents<Canvas>())
                if (c->isActiveAndEnabled() && c->overrideSorting) return;  // its own item
        for (Graphic* g : go->GetComponents<Graphic>())
            if (g->isActiveAndEnabled()) out.push_back(g);
        for (auto& child : go->transform()->childObjects()) rec(child.get(), false);
    };
    rec(canvas.gameObject(), true);
    return out;
}

}  // namespace Engine
