// The easing equations behind the ease numbers: the standard polynomial, sine, exponential,
// circular, elastic, back and bounce curves, and the flash swings.
#pragma once

#include "platform/tween/Ease.h"

namespace Engine {

class EaseManager {
public:
    static constexpr float kDefaultOvershoot = 1.70158f;

    // The eased fraction for `time` seconds into `duration` (time is held to 0 … duration; a
    // duration of 0 or less is already at its end). `overshootOrAmplitude` is the overshoot of
    // the back eases, the amplitude of the elastic ones and the number of swings of the flash
    // ones; `period` is the elastic period in seconds (0: 0.3 of the duration). Unset and
    // INTERNAL_Custom evaluate as OutQuad; numbers outside the list evaluate as linear.
    static float Evaluate(Ease ease, float time, float duration, float overshootOrAmplitude = kDefaultOvershoot,
                          float period = 0);

    // True for the numbers of the list (0 … 37).
    static bool IsKnown(int number) { return number >= 0 && number <= kLastEaseNumber; }
};

}  // namespace Engine
