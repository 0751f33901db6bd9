// A UI image showing a sprite, with the fill settings that progress rings and bars use. Layout
// groups are told the sprite's native size as its preferred size.
#pragma once

#include <memory>

#include "platform/media/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutInterfaces.h"

namespace Engine {

class Image : public Graphic, public ILayoutElement {
public:
    enum class Type { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
    enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

    static void Reflect(TypeBuilder<Image>& b) {
        b.Base<Graphic>()
            .Field("sprite", &Image::sprite)
            .Field("type", &Image::type)
            .Field("preserveAspect", &Image::preserveAspect)
            .Field("fillMethod", &Image::fillMethod)
            .Field("fillOrigin", &Image::fillOrigin)
            .Field("fillClockwise", &Image::fillClockwise)
            .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
            .Field("pixelsPerUnitMultiplier", &Image::pixelsPerUnitMultiplier);
    }

    std::shared_ptr<Sprite> sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float pixelsPerUnitMultiplier = 1;

    // Kept within 0..1.
    float fillAmount() const { return fillAmount_; }
    void SetFillAmount(float v);

    // Sprite pixels per canvas unit: the sprite's pixels per unit over the canvas's reference.
    float pixelsPerUnit() const;
    // The sprite's rectangle at the canvas's reference pixels per unit; nothing without a sprite.
    void SetNativeSize() override;
    float preferredWidth() const override { return sprite ? sprite->rect().width / pixelsPerUnit() : 0; }
    float preferredHeight() const override { return sprite ? sprite->rect().height / pixelsPerUnit() : 0; }
    std::shared_ptr<Texture2D> mainTexture() const override { return sprite ? sprite->texture() : nullptr; }

private:
    float fillAmount_ = 1;
};

}  // namespace Engine
