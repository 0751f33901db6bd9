/*
 * Keeps a registry of enabled cameras and converts points between world, viewport (0 to 1 across
 * the view) and screen pixels. World and viewport meet in camera space; viewport and screen differ
 * by `pixelRect`. Depth along the view travels in z, which lets a screen point be taken back to
 * the world.
 */
#include "platform/ui/Camera.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/engine/Screen.h"

namespace Engine {

namespace {
std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}

// Keeps a divisor at least 1e-6 from zero without changing its sign; exactly 0 becomes 1e-6.
float SafeDepth(float z) { return std::fabs(z) < 1e-6f ? (z < 0 ? -1e-6f : 1e-6f) : z; }
}  // namespace

void Camera::OnEnable() { Registry().push_back(this); }

void Camera::OnDisable() { std::erase(Registry(), this); }

const std::vector<Camera*>& Camera::allCameras() { return Registry(); }

// The first tagged camera in enabling order wins; disabled ones are not in the registry.
Camera* Camera::main() {
    for (Camera* c : Registry())
        if (c->gameObject() && c->gameObject()->tag == "MainCamera") return c;
    return nullptr;
}

Rect Camera::pixelRect() const {
    const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
    return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }

int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
    // A positive override wins over the shape of the pixel rectangle.
    if (aspect_ > 0) return aspect_;
    const Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.f;
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Quaternion inv = transform()->rotation().Inverse();
    const Vector3 c = inv * (world - transform()->position());
    const float a = aspect();
    if (orthographic) {
        // `orthographicSize` is half the view's height: with size 5, a camera-space y of 5 maps to
        // 1, the top edge.
        return {(c.x / (orthographicSize * a) + 1) * 0.5f, (c.y / orthographicSize + 1) * 0.5f, c.z};
    }
    const float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    const float z = SafeDepth(c.z);
    // Only the divisor is adjusted; the returned z is the true depth. Behind the camera it is
    // negative and x and y come out mirrored, so callers must check it.
    return {(c.x / (z * t * a) + 1) * 0.5f, (c.y / (z * t) + 1) * 0.5f, c.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 v) const {
    const float a = aspect();
    const float nx = v.x * 2 - 1, ny = v.y * 2 - 1;
    Vector3 c;
    if (orthographic) {
        c = {nx * orthographicSize * a, ny * orthographicSize, v.z};
    } else {
        const float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
        // The view widens with depth, so at z 0 every viewport point lands on the camera's
        // position.
        c = {nx * t * a * v.z, ny * t * v.z, v.z};
    }
    return transform()->position() + transform()->rotation() * c;
}

Vector3 Camera::ScreenToViewportPoint(Vector3 s) const {
    const Rect r = pixelRect();
    return {r.width > 0 ? (s.x - r.x) / r.width : 0, r.height > 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 v) const {
    const Rect r = pixelRect();
    return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
    const Vector3 onNear = ScreenToWorldPoint({screen.x, screen.y, nearClipPlane});
    if (orthographic) return {onNear, (transform()->rotation() * Vector3::forward()).normalized()};
    // Perspective rays fan out from the camera, which needs a near plane distance above 0 to give
    // a direction.
    return {onNear, (onNear - transform()->position()).normalized()};
}

}  // namespace Engine
