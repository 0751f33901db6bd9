/*
 * Checks a new time scale and works out how many fixed steps one frame may run.
 */
#include "platform/engine/Time.h"

#include <cmath>
#include <cstdio>

#include "platform/engine/Log.h"

namespace Engine {

void Time::SetTimeScale(float v) {
    if (!std::isfinite(v) || v < 0) {
        char text[160];
        std::snprintf(text, sizeof text, "Time.timeScale: %g is not a time scale (a finite number, 0 or more); it stays %g",
                      static_cast<double>(v), static_cast<double>(s.timeScale));
        Log::Warning(text);
        return;
    }
    s.timeScale = v;
}

int Time::FixedStepLimit() {
    if (s.maximumFixedSteps > 0) return s.maximumFixedSteps;
    // With the defaults, 0.3333 / 0.02 is about 16.7, which gives 16 + 1 = 17 steps. A fixed step
    // of 0 gives infinity, which ends at the ceiling.
    double steps = std::floor(static_cast<double>(s.maximumDeltaTime) / static_cast<double>(s.fixedDeltaTime)) + 1;
    if (!(steps >= 1)) return 1;  // also NaN
    return steps > kFixedStepCeiling ? kFixedStepCeiling : static_cast<int>(steps);
}

}  // namespace Engine
