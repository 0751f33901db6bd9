// The base of every visible UI element: a colour, an optional material, and whether it takes
// part in pointer hit tests (`raycastTarget`). Nothing draws while the app runs; the state is
// what scripts and widgets read back, and what the software renderer draws when a picture is
// asked for. A graphic belongs to the nearest enabled canvas above it and needs a
// RectTransform (added on creation when the object has a plain one).
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/media/Material.h"
#include "platform/media/Texture2D.h"
#include "platform/ui/Camera.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

class Canvas;

class Graphic : public Behaviour {
public:
    static void Reflect(TypeBuilder<Graphic>& b) {
        b.Field("color", &Graphic::color).Field("material", &Graphic::material).Field("raycastTarget", &Graphic::raycastTarget);
    }

    Color color = Color::white();
    std::shared_ptr<Material> material;
    bool raycastTarget = true;

    RectTransform* rectTransform() const { return dynamic_cast<RectTransform*>(transform()); }
    // The nearest enabled canvas at or above this object, or null.
    Canvas* canvas() const;

    // The colour as drawn: `color` with its alpha multiplied by the canvas groups above.
    Color drawnColor() const;

    // Sizes the rectangle to the content's own pixel size (sprite or texture); the anchors
    // collapse to anchorMin so that the size is the size delta.
    virtual void SetNativeSize() {}
    // A last say in hit tests after the rectangle test (a rich label might refine it).
    virtual bool Raycast(Vector2 /*screenPoint*/, const Camera* /*eventCamera*/) const { return true; }
    virtual std::shared_ptr<Texture2D> mainTexture() const { return nullptr; }

    // Subclasses that override Awake call this first.
    void Awake() override;

protected:
    // Shared by the native-size rules of images.
    void ApplyNativeSize(Vector2 size);
};

}  // namespace Engine
