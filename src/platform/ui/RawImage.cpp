/*
 * Works out a raw image's native size in whole pixels: half the width of a 101-pixel texture gives
 * 51.
 */
#include "platform/ui/RawImage.h"

#include <cmath>

namespace Engine {

void RawImage::SetNativeSize() {
    if (!texture) return;
    const float w = std::round(texture->width() * uvRect.width);
    const float h = std::round(texture->height() * uvRect.height);
    ApplyNativeSize({w, h});
}

}  // namespace Engine
