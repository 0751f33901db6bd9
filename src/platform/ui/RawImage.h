// A UI image showing a whole texture (or the part `uvRect` selects) without a sprite; the
// loading screen and remote pictures use it.
#pragma once

#include <memory>

#include "platform/media/Texture2D.h"
#include "platform/ui/Graphic.h"

namespace Engine {

class RawImage : public Graphic {
public:
    static void Reflect(TypeBuilder<RawImage>& b) {
        b.Base<Graphic>().Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);
    }

    std::shared_ptr<Texture2D> texture;
    Rect uvRect{0, 0, 1, 1};

    // The texture's pixel size times the part of it shown; nothing without a texture.
    void SetNativeSize() override;
    std::shared_ptr<Texture2D> mainTexture() const override { return texture; }
};

}  // namespace Engine
