#include "widgets/BezierMath.h"

namespace Tovela {

using Engine::Vector3;

namespace {

// (1 - t)·a + t·b rather than a + t·(b - a): the ends come out exactly, p0 at 0 and p2 at 1.
Vector3 Lerp(Vector3 a, Vector3 b, float t) {
    const float s = 1.f - t;
    return {s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z};
}

}  // namespace

Vector3 BezierMath::Bezier_2(Vector3 p0, Vector3 p1, Vector3 p2, float t) {
    return Lerp(Lerp(p0, p1, t), Lerp(p1, p2, t), t);
}

Vector3 BezierMath::Bezier_3(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    return Lerp(Bezier_2(p0, p1, p2, t), Bezier_2(p1, p2, p3, t), t);
}

void BezierMath::Bezier_2ref(Vector3& outValue, Vector3 p0, Vector3 p1, Vector3 p2, float t) {
    outValue = Bezier_2(p0, p1, p2, t);
}

void BezierMath::Bezier_3ref(Vector3& outValue, Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
    outValue = Bezier_3(p0, p1, p2, p3, t);
}

}  // namespace Tovela
