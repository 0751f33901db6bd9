// A sprite: a rectangle of a texture with a pivot, as images show it. The sprite shares its
// texture (an atlas holds many sprites); it does not own the pixels beyond keeping the texture
// alive.
#pragma once

#include <memory>

#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/media/Texture2D.h"

namespace Engine {

class Sprite : public Object {
public:
    // Use Create; the constructor is public only for make_shared.
    Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit);

    // `rect` is in texture pixels and is clipped to the texture; `pivot` is normalised within
    // the rectangle. A missing texture gives no sprite.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);
    // The whole texture as one sprite.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture);

    const std::shared_ptr<Texture2D>& texture() const { return texture_; }
    Rect rect() const { return rect_; }
    Rect textureRect() const { return rect_; }
    // In pixels from the rectangle's lower-left corner, like the engines report it.
    Vector2 pivot() const { return {pivot_.x * rect_.width, pivot_.y * rect_.height}; }
    Vector2 normalizedPivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    // The nine-slice border in pixels: x left, y bottom, z right, w top. A sliced image keeps
    // these edges at their size and stretches the middle.
    Vector4 border() const { return border_; }
    void SetBorder(Vector4 b) { border_ = b; }
    // The size a UI image takes when sized to this sprite at the reference pixels per unit.
    Vector2 NativeSize(float referencePixelsPerUnit = 100) const;

private:
    std::shared_ptr<Texture2D> texture_;
    Rect rect_;
    Vector2 pivot_;
    float pixelsPerUnit_;
    Vector4 border_;
};

}  // namespace Engine
