// Bézier curves as nested linear interpolations, lerp(a, b, t) = (1 - t)·a + t·b. `t` is not
// clamped: values outside 0 … 1 extrapolate along the curve's polynomial.
#pragma once

#include "platform/engine/Math.h"

namespace Tovela {

class BezierMath {
public:
    // Quadratic: (1 - t)²·p0 + 2(1 - t)t·p1 + t²·p2.
    static Engine::Vector3 Bezier_2(Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2, float t);
    // Cubic: (1 - t)³·p0 + 3(1 - t)²t·p1 + 3(1 - t)t²·p2 + t³·p3.
    static Engine::Vector3 Bezier_3(Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2, Engine::Vector3 p3,
                                    float t);
    // The same, written into `outValue` (scripts get the value back as the call's result).
    static void Bezier_2ref(Engine::Vector3& outValue, Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2,
                            float t);
    static void Bezier_3ref(Engine::Vector3& outValue, Engine::Vector3 p0, Engine::Vector3 p1, Engine::Vector3 p2,
                            Engine::Vector3 p3, float t);
};

}  // namespace Tovela
