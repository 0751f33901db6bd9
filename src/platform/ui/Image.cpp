/*
 * Limits the fill amount and converts sprite pixels to canvas units to size an image.
 */
#include "platform/ui/Image.h"

#include <algorithm>

#include "platform/ui/Canvas.h"

namespace Engine {

void Image::SetFillAmount(float v) { fillAmount_ = std::clamp(v, 0.f, 1.f); }

float Image::pixelsPerUnit() const {
    const float reference = canvas() ? canvas()->referencePixelsPerUnit : 100.f;
    const float spritePpu = sprite ? sprite->pixelsPerUnit() : 100.f;
    // A sprite at 200 over a reference of 100 gives 2, so 64 pixels span 32 units.
    return reference > 0 ? spritePpu / reference : 1.f;
}

void Image::SetNativeSize() {
    if (!sprite) return;
    ApplyNativeSize(sprite->rect().size() / pixelsPerUnit());
}

}  // namespace Engine
