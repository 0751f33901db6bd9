/*
 * Does box arithmetic on a stored centre and half-extents. Operations mostly derive the low and
 * high corners, work on each axis separately, and, where the box grows to hold something, rebuild
 * it through SetMinMax. The tests and ClosestPoint leave the box unchanged.
 */
#include "platform/engine/Bounds.h"

#include <algorithm>
#include <limits>

namespace Engine {

namespace {

float Axis(const Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

}  // namespace

void Bounds::SetMinMax(Vector3 lo, Vector3 hi) {
    Vector3 a{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::min(lo.z, hi.z)};
    Vector3 b{std::max(lo.x, hi.x), std::max(lo.y, hi.y), std::max(lo.z, hi.z)};
    // For corners 4 and 0 on an axis, a is 0 and b is 4, giving half-extent 2 and centre 2.
    extents = (b - a) * 0.5f;
    center = a + extents;
}

bool Bounds::Contains(Vector3 p) const {
    Vector3 lo = min(), hi = max();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

void Bounds::Encapsulate(Vector3 p) {
    // A box of zero size still holds its centre, so to measure a set of points, start from a box
    // at the first one.
    Vector3 lo = min(), hi = max();
    SetMinMax({std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)},
              {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)});
}

void Bounds::Encapsulate(const Bounds& other) {
    // Two opposite corners are enough, because both boxes are aligned to the axes.
    Encapsulate(other.min());
    Encapsulate(other.max());
}

void Bounds::Expand(float amount) { Expand(Vector3{amount, amount, amount}); }

void Bounds::Expand(Vector3 amount) {
    // Halved because extents are half the size: extent 1 with amount -3 would be -0.5 and stops at
    // 0.
    extents = {std::max(0.f, extents.x + amount.x * 0.5f), std::max(0.f, extents.y + amount.y * 0.5f),
               std::max(0.f, extents.z + amount.z * 0.5f)};
}

bool Bounds::Intersects(const Bounds& o) const {
    Vector3 a = min(), b = max(), c = o.min(), d = o.max();
    return a.x <= d.x && b.x >= c.x && a.y <= d.y && b.y >= c.y && a.z <= d.z && b.z >= c.z;
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    // Slabs: the ray is inside the box between the largest entry and the smallest exit.
    float enter = 0;
    // Entry starts at 0, so a box wholly behind the origin is missed and an origin inside gives
    // distance 0.
    float exit = std::numeric_limits<float>::infinity();
    const Vector3 lo = min(), hi = max();
    for (int i = 0; i < 3; ++i) {
        const float o = Axis(ray.origin, i), d = Axis(ray.direction, i);
        const float a = Axis(lo, i), b = Axis(hi, i);
        // A ray parallel to these faces never crosses them; it can hit only if its origin already
        // lies between them.
        if (std::fabs(d) < 1e-8f) {
            if (o < a || o > b) {
                distance = 0;
                return false;
            }
            continue;
        }
        // From -5 with direction 1, a slab from -1 to 1 is entered at 4 and left at 6; a negative
        // direction yields them reversed, hence the swap.
        float t0 = (a - o) / d, t1 = (b - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        enter = std::max(enter, t0);
        exit = std::min(exit, t1);
        if (enter > exit) {
            distance = 0;
            return false;
        }
    }
    // Measured in multiples of the direction's length.
    distance = enter;
    return true;
}

Vector3 Bounds::ClosestPoint(Vector3 p) const {
    const Vector3 lo = min(), hi = max();
    // std::clamp needs low not above high, which holds while the extents are not negative.
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y), std::clamp(p.z, lo.z, hi.z)};
}

}  // namespace Engine
