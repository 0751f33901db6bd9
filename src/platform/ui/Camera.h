// A camera: where the scene is seen from, and the conversions between world, viewport and
// screen points that UI hit tests and effects need; the software renderer draws through it
// (viewport `rect`, `backgroundColor`, `depth`, `cullingMask`) when asked. The camera looks along
// its transform's forward axis (+z); screen points are pixels from the lower-left corner of
// the screen, with z the distance in front of the camera.
#pragma once

#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Ray.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

class Camera : public Behaviour {
public:
    static void Reflect(TypeBuilder<Camera>& b) {
        b.Field("orthographic", &Camera::orthographic)
            .Field("orthographicSize", &Camera::orthographicSize)
            .Field("fieldOfView", &Camera::fieldOfView)
            .Field("nearClipPlane", &Camera::nearClipPlane)
            .Field("farClipPlane", &Camera::farClipPlane)
            .Field("depth", &Camera::depth)
            .Field("rect", &Camera::rect)
            .Field("backgroundColor", &Camera::backgroundColor)
            .Field("cullingMask", &Camera::cullingMask);
    }

    bool orthographic = false;
    float orthographicSize = 5;  // half the view height in world units
    float fieldOfView = 60;      // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    float depth = 0;             // higher draws later, on top
    Rect rect{0, 0, 1, 1};       // viewport on the screen, normalised
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0};
    int cullingMask = -1;

    // Width over height of the pixel rectangle, unless set explicitly.
    float aspect() const;
    void SetAspect(float a) { aspect_ = a; }
    void ResetAspect() { aspect_ = 0; }

    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // From the near plane through the screen point.
    Ray ScreenPointToRay(Vector3 screen) const;

    // The first enabled camera tagged "MainCamera", or null.
    static Camera* main();
    static const std::vector<Camera*>& allCameras();

    void OnEnable() override;
    void OnDisable() override;

private:
    float aspect_ = 0;
};

}  // namespace Engine
