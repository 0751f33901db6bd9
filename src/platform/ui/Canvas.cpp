/*
 * Keeps a process-wide list of the enabled canvases and lays out the root ones once per frame,
 * from a hook that the first canvas to be enabled installs. A layout takes the display rectangle
 * from the screen or the camera, lets a scaler on the same object pick the scale factor, then
 * writes anchors, pivot, size, scale, rotation and position into the canvas's own transform.
 * Whether a canvas is a root is worked out by walking its parents on every query, not stored, so
 * reparenting takes effect at the next layout.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/ui/CanvasScaler.h"

namespace Engine {

namespace {

std::vector<Canvas*>& Registry() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

// The frame loop keeps hooks across Reset, so one registration serves the process.
void EnsureFrameHook() {
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    Runtime::Get().AddFrameHook(FramePhase::Pump, [] { Canvas::ForceUpdateCanvases(); });
}

}  // namespace

const std::vector<Canvas*>& Canvas::allCanvases() { return Registry(); }

void Canvas::ForceUpdateCanvases() {
    // The loop runs over a copy, so its iterators stay valid if the registry grows or shrinks
    // during a layout.
    auto snapshot = Registry();
    for (Canvas* c : snapshot)
        if (c->isRootCanvas()) c->UpdateRootLayout();
}

void Canvas::Awake() { RectTransform::Ensure(gameObject()); }

void Canvas::OnEnable() {
    EnsureFrameHook();
    Registry().push_back(this);
    UpdateRootLayout();
}

void Canvas::OnDisable() { std::erase(Registry(), this); }

RectTransform* Canvas::rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }

void Canvas::SetScaleFactor(float f) {
    // The negated comparison also rejects NaN; a refused value leaves the old factor and layout in
    // place.
    if (!(f > 0)) return;
    scaleFactor_ = f;
    UpdateRootLayout();
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    // The walk goes on to the top instead of stopping at the first hit, so the outermost enabled
    // canvas wins. With none above, the canvas is its own root.
    for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
        for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
            if (c->enabled()) root = c;
    return const_cast<Canvas*>(root);
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

int Canvas::effectiveSortingOrder() const {
    if (overrideSorting) return sortingOrder;
    // The nearest enabled canvas above answers for this one, and the recursion ends at a canvas
    // that overrides sorting or has none above it. A nested canvas with order 7 and no override,
    // inside a root with order 3, gets 3.
    for (Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
        for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
            if (c->enabled()) return c->effectiveSortingOrder();
    return sortingOrder;
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    switch (root->renderMode) {
        case RenderMode::ScreenSpaceOverlay: return nullptr;
        case RenderMode::ScreenSpaceCamera: return root->worldCamera.Get();
        case RenderMode::WorldSpace: return root->worldCamera ? root->worldCamera.Get() : Camera::main();
    }
    return nullptr;
}

void Canvas::UpdateRootLayout() {
    if (!isActiveAndEnabled() || !isRootCanvas() || renderMode == RenderMode::WorldSpace) return;
    RectTransform* rt = rectTransform();
    if (!rt) return;
    Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera.Get() : nullptr;
    const Rect display = cam ? cam->pixelRect()
                             : Rect(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    if (auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
        // This must come before `scale` is read below. It also replaces a factor given to
        // SetScaleFactor while a scaler is enabled.
        scaleFactor_ = scaler->ComputeScaleFactor(display.size());
        referencePixelsPerUnit = scaler->referencePixelsPerUnit();
    }
    const float scale = scaleFactor_ > 0 ? scaleFactor_ : 1.f;

    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0.5f, 0.5f});
    // With both anchors on one point the size delta is the whole size. A 1920x1080 display at
    // scale 2 gives 960x540 units, which the local scale of 2 brings back to 1920x1080 pixels.
    rt->SetSizeDelta({display.width / scale, display.height / scale});
    if (!cam) {
        rt->SetLocalScale({scale, scale, scale});
        rt->SetRotation(Quaternion::identity());
        rt->SetPosition({display.x + display.width / 2, display.y + display.height / 2, 0});
        return;
    }
    // World units per pixel on the plane `planeDistance` in front of the camera.
    const float perPixel = cam->orthographic
                               ? 2 * cam->orthographicSize / std::max(display.height, 1.f)
                               : 2 * planeDistance * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad) /
                                     std::max(display.height, 1.f);
    const Vector3 parentScale = rt->parent() ? rt->parent()->lossyScale() : Vector3::one();
    // An orthographic size of 5 on a view 1000 pixels high gives 2 * 5 / 1000 = 0.01 world units
    // per pixel, so at scale 2 a canvas unit spans 0.02.
    const float s = scale * perPixel;
    // Dividing by the parent's world scale cancels it out of the canvas's size; a zero axis passes
    // the value through undivided.
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    rt->SetLocalScale({div(s, parentScale.x), div(s, parentScale.y), div(s, parentScale.z)});
    const Quaternion rot = cam->transform()->rotation();
    rt->SetRotation(rot);
    rt->SetPosition(cam->transform()->position() + rot * Vector3(0, 0, planeDistance));
}

}  // namespace Engine
