/*
 * Makes sprites, each a rectangle of a texture with a pivot and a scale, cutting the rectangle to
 * the texture's bounds.
 */
#include "platform/media/Sprite.h"

#include <algorithm>

namespace Engine {

// A scale of zero or less becomes 100, which keeps the division in NativeSize valid.
Sprite::Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    : texture_(std::move(texture)), rect_(rect), pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : 100) {}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                       float pixelsPerUnit) {
    if (!texture) return nullptr;
    const float w = static_cast<float>(texture->width());
    const float h = static_cast<float>(texture->height());
    float x0 = std::clamp(rect.xMin(), 0.f, w), y0 = std::clamp(rect.yMin(), 0.f, h);
    // The far edges are clamped from the near ones, so the size cannot go negative. On a texture
    // 100 wide, 80 to 130 becomes 80 to 100, and 150 to 180 becomes an empty strip at 100.
    float x1 = std::clamp(rect.xMax(), x0, w), y1 = std::clamp(rect.yMax(), y0, h);
    return std::make_shared<Sprite>(std::move(texture), Rect(x0, y0, x1 - x0, y1 - y0), pivot,
                                    pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture) {
    if (!texture) return nullptr;
    // Measured before the texture is moved away in the next call.
    Rect whole(0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height()));
    return Create(std::move(texture), whole);
}

Vector2 Sprite::NativeSize(float referencePixelsPerUnit) const {
    // A rectangle 200 wide at 100 pixels per unit, with a reference of 50, gives 100.
    return rect_.size() * (referencePixelsPerUnit / pixelsPerUnit_);
}

}  // namespace Engine
