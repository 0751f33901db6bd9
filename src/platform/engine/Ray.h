// Rays: a half-line from an origin along a unit direction, in space (picking through a camera,
// bounds tests) and in the plane (scripts' 2D hit tests). Values, copied freely.
#pragma once

#include "platform/engine/Math.h"

namespace Engine {

struct Ray {
    Vector3 origin;
    Vector3 direction;  // unit length (or zero)

    constexpr Ray() = default;
    // The direction is normalised, as a ray's always is.
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
    constexpr bool operator==(const Ray&) const = default;
};

struct Ray2D {
    Vector2 origin;
    Vector2 direction;  // unit length (or zero)

    constexpr Ray2D() = default;
    Ray2D(Vector2 o, Vector2 d) : origin(o), direction(Unit(d)) {}

    Vector2 GetPoint(float distance) const { return origin + direction * distance; }
    constexpr bool operator==(const Ray2D&) const = default;

    static Vector2 Unit(Vector2 d) {
        float m = d.magnitude();
        return m > 1e-5f ? d / m : Vector2();
    }
};

}  // namespace Engine
