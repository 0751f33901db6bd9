// A canvas: the root of a UI tree, and a draw-order group inside one.
//
// A root canvas drives its own RectTransform from the screen (overlay mode: one canvas unit per
// pixel times the scale factor, world space = screen pixels) or from its camera (camera mode:
// the canvas faces the camera `planeDistance` in front of it and fills its view). A canvas
// scaler on the same object chooses the scale factor. In world mode the canvas is placed like
// any object.
//
// A canvas below another canvas is a nested draw-order group: with `overrideSorting` it sorts
// by its own `sortingOrder`, otherwise it draws in its parent's order. Hit tests follow this
// order (see GraphicRaycaster).
//
// Layout follows the screen at the start of every frame and whenever the scaler changes; call
// ForceUpdateCanvases after changing the screen size when the layout is needed in the same
// frame.
#pragma once

#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Camera.h"
#include "platform/ui/RectTransform.h"

namespace Engine {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Behaviour {
public:
    static void Reflect(TypeBuilder<Canvas>& b) {
        b.Field("renderMode", &Canvas::renderMode)
            .Field("worldCamera", &Canvas::worldCamera)
            .Field("planeDistance", &Canvas::planeDistance)
            .Field("sortingOrder", &Canvas::sortingOrder)
            .Field("overrideSorting", &Canvas::overrideSorting)
            .Field("sortingLayerName", &Canvas::sortingLayerName)
            .Field("referencePixelsPerUnit", &Canvas::referencePixelsPerUnit)
            .Field("pixelPerfect", &Canvas::pixelPerfect)
            .Property("scaleFactor", &Canvas::scaleFactor, &Canvas::SetScaleFactor);
    }

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    Ref<Camera> worldCamera;
    float planeDistance = 100;
    int sortingOrder = 0;
    bool overrideSorting = false;
    std::string sortingLayerName = "Default";
    float referencePixelsPerUnit = 100;
    bool pixelPerfect = false;

    // Canvas units per screen pixel of a root canvas; a canvas scaler sets it.
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float f);

    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The order this canvas draws in: its own when it is a root or overrides sorting, else the
    // parent canvas's.
    int effectiveSortingOrder() const;
    // The camera pointer positions are seen through: none in overlay mode (and in camera mode
    // without a camera, which then behaves as overlay).
    Camera* eventCamera() const;
    RectTransform* rectTransform() const;

    // Lays out every enabled root canvas for the current screen.
    static void ForceUpdateCanvases();
    // Enabled canvases, in the order they were enabled.
    static const std::vector<Canvas*>& allCanvases();

    // Drives a root canvas's rectangle from the screen or camera; nested canvases ignore it.
    void UpdateRootLayout();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    float scaleFactor_ = 1;
};

}  // namespace Engine
