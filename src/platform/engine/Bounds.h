// An axis-aligned box: a centre and half-extents. Renderers and scroll views measure what they
// hold with it; scripts test points and rays against it.
#pragma once

#include "platform/engine/Math.h"
#include "platform/engine/Ray.h"

namespace Engine {

struct Bounds {
    Vector3 center;
    Vector3 extents;  // half the size; never negative on a box made through the setters

    constexpr Bounds() = default;
    Bounds(Vector3 c, Vector3 size) : center(c), extents(Abs(size) * 0.5f) {}

    Vector3 size() const { return extents * 2.f; }
    void SetSize(Vector3 s) { extents = Abs(s) * 0.5f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    // The box from `lo` to `hi`; corners given the wrong way round are swapped per axis.
    void SetMinMax(Vector3 lo, Vector3 hi);

    // Points on the faces count as inside.
    bool Contains(Vector3 point) const;
    // Grows the box to hold the point (or the other box).
    void Encapsulate(Vector3 point);
    void Encapsulate(const Bounds& other);
    // Grows every side by amount / 2 (the size by `amount`); a negative amount shrinks it, to
    // nothing at most.
    void Expand(float amount);
    void Expand(Vector3 amount);
    // True when the boxes overlap or touch.
    bool Intersects(const Bounds& other) const;
    // True when the ray meets the box; `distance` is where along the ray it enters (0 when the
    // origin is inside).
    bool IntersectRay(const Ray& ray, float& distance) const;
    bool IntersectRay(const Ray& ray) const {
        float d;
        return IntersectRay(ray, d);
    }
    // The point of the box nearest to `point` (the point itself when inside).
    Vector3 ClosestPoint(Vector3 point) const;
    float SqrDistance(Vector3 point) const { return (ClosestPoint(point) - point).sqrMagnitude(); }

    constexpr bool operator==(const Bounds&) const = default;

private:
    static Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
};

}  // namespace Engine
