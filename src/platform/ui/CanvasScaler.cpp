/*
 * Turns a display size and the scaler's settings into a canvas scale factor. A setter stores its
 * value and calls Refresh, which makes the canvas on the same object redo its layout; that layout
 * calls back into ComputeScaleFactor, so the new value must be stored first.
 */
#include "platform/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"

namespace Engine {

float CanvasScaler::ComputeScaleFactor(Vector2 screen) const {
    switch (mode_) {
        case ScaleMode::ConstantPixelSize: return constantFactor_;
        case ScaleMode::ConstantPhysicalSize: {
            // A dpi of zero or less counts as 96 and gives a factor of 1; 192 gives 2.
            const float dpi = Screen::dpi() > 0 ? Screen::dpi() : 96.f;
            return dpi / 96.f;
        }
        case ScaleMode::ScaleWithScreenSize: break;
    }
    // Keeps the divisions and logarithms below to positive sizes.
    if (reference_.x <= 0 || reference_.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    switch (match_) {
        case ScreenMatchMode::MatchWidthOrHeight: {
            // Blending in log space keeps a match of 0.5 symmetric: twice as wide and half as
            // high gives a factor of 1.
            const float logW = std::log2(screen.x / reference_.x);
            const float logH = std::log2(screen.y / reference_.y);
            // For 1600x600 against 800x600, logW is 1 and logH is 0: a match of 0 gives 2, a match
            // of 1 gives 1, and 0.5 gives about 1.41.
            return std::pow(2.f, logW + (logH - logW) * matchValue_);
        }
        // For the same sizes the smaller ratio, 1, leaves a canvas of 1600x600 units, never less
        // than the reference; Shrink takes 2 and leaves 800x300, never more.
        case ScreenMatchMode::Expand: return std::min(screen.x / reference_.x, screen.y / reference_.y);
        case ScreenMatchMode::Shrink: return std::max(screen.x / reference_.x, screen.y / reference_.y);
    }
    return 1;
}

void CanvasScaler::Refresh() {
    if (!isActiveAndEnabled()) return;
    if (auto* canvas = GetComponent<Canvas>()) canvas->UpdateRootLayout();
}

void CanvasScaler::OnDisable() {
    // Without a scaler the canvas falls back to one unit per pixel.
    if (auto* canvas = GetComponent<Canvas>()) canvas->SetScaleFactor(1);
}

void CanvasScaler::SetUiScaleMode(ScaleMode m) {
    mode_ = m;
    Refresh();
}

void CanvasScaler::SetReferenceResolution(Vector2 r) {
    reference_ = r;
    Refresh();
}

void CanvasScaler::SetScreenMatchMode(ScreenMatchMode m) {
    match_ = m;
    Refresh();
}

void CanvasScaler::SetMatchWidthOrHeight(float v) {
    matchValue_ = std::clamp(v, 0.f, 1.f);
    Refresh();
}

void CanvasScaler::SetScaleFactor(float f) {
    constantFactor_ = std::max(f, 0.01f);
    Refresh();
}

void CanvasScaler::SetReferencePixelsPerUnit(float v) {
    referencePpu_ = v;
    Refresh();
}

}  // namespace Engine
