/*
 * Works out what a graphic takes from the transforms above it, the canvas and the group alpha,
 * anew on each call.
 */
#include "platform/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"

namespace Engine {

void Graphic::Awake() { RectTransform::Ensure(gameObject()); }

Canvas* Graphic::canvas() const {
    for (Transform* t = transform(); t; t = t->parent())
        for (Canvas* c : t->gameObject()->GetComponents<Canvas>())
            if (c->enabled()) return c;
    return nullptr;
}

Color Graphic::drawnColor() const {
    Color c = color;
    // Scales a copy, so `color` keeps its value: alpha 0.8 under groups that give 0.5 is drawn at
    // 0.4.
    c.a *= CanvasGroup::AlphaAt(transform());
    return c;
}

void Graphic::ApplyNativeSize(Vector2 size) {
    RectTransform* rt = rectTransform();
    if (!rt) return;
    rt->SetAnchorMax(rt->anchorMin());
    rt->SetSizeDelta(size);
}

}  // namespace Engine
