// Chooses the scale factor of the root canvas on its object: constant pixel size, scale with
// the screen against a reference resolution (matching width, height or a blend of the two in
// log space, or expanding or shrinking to fit), or constant physical size from the screen's dpi.
// Every change applies to the canvas at once.
#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

class Canvas;

class CanvasScaler : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    static void Reflect(TypeBuilder<CanvasScaler>& b) {
        b.Property("uiScaleMode", &CanvasScaler::uiScaleMode, &CanvasScaler::SetUiScaleMode)
            .Property("referenceResolution", &CanvasScaler::referenceResolution, &CanvasScaler::SetReferenceResolution)
            .Property("screenMatchMode", &CanvasScaler::screenMatchMode, &CanvasScaler::SetScreenMatchMode)
            .Property("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight, &CanvasScaler::SetMatchWidthOrHeight)
            .Property("scaleFactor", &CanvasScaler::scaleFactor, &CanvasScaler::SetScaleFactor)
            .Property("referencePixelsPerUnit", &CanvasScaler::referencePixelsPerUnit,
                      &CanvasScaler::SetReferencePixelsPerUnit);
    }

    ScaleMode uiScaleMode() const { return mode_; }
    void SetUiScaleMode(ScaleMode m);
    Vector2 referenceResolution() const { return reference_; }
    void SetReferenceResolution(Vector2 r);
    ScreenMatchMode screenMatchMode() const { return match_; }
    void SetScreenMatchMode(ScreenMatchMode m);
    // 0 matches the width, 1 the height; kept within 0..1.
    float matchWidthOrHeight() const { return matchValue_; }
    void SetMatchWidthOrHeight(float v);
    // The factor of constant pixel size mode.
    float scaleFactor() const { return constantFactor_; }
    void SetScaleFactor(float f);
    float referencePixelsPerUnit() const { return referencePpu_; }
    void SetReferencePixelsPerUnit(float v);

    // The canvas scale factor for a display of this size, in pixels.
    float ComputeScaleFactor(Vector2 screenSize) const;

    void OnEnable() override { Refresh(); }
    void OnDisable() override;

private:
    void Refresh();

    ScaleMode mode_ = ScaleMode::ConstantPixelSize;
    Vector2 reference_{800, 600};
    ScreenMatchMode match_ = ScreenMatchMode::MatchWidthOrHeight;
    float matchValue_ = 0;
    float constantFactor_ = 1;
    float referencePpu_ = 100;
};

}  // namespace Engine
