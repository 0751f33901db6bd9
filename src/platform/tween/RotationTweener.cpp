/*
 * Reduces each axis difference modulo 360, then folds it: 350 to 10 gives 20, and 10 to 350 gives
 * -20.
 */
#include "platform/tween/RotationTweener.h"

#include <cmath>

namespace Engine {

Vector3 TweenShortestAngles(Vector3 from, Vector3 to) {
    auto shortest = [](float a, float b) {
        double d = std::fmod(static_cast<double>(b) - a, 360.0);
        if (d > 180) d -= 360;
        else if (d <= -180) d += 360;
        return static_cast<float>(d);
    };
    return {shortest(from.x, to.x), shortest(from.y, to.y), shortest(from.z, to.z)};
}

}  // namespace Engine
