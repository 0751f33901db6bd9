// Ease numbers: the integer codes that scripts and widgets pass to choose an easing curve.
// 0 is "unset" (the library's default ease), 1 linear, then in / out / in-out triples.
#pragma once

#include <cstdint>
#include <functional>

namespace Engine {

enum class Ease : int32_t {
    Unset = 0,
    Linear = 1,
    InSine = 2, OutSine = 3, InOutSine = 4,
    InQuad = 5, OutQuad = 6, InOutQuad = 7,
    InCubic = 8, OutCubic = 9, InOutCubic = 10,
    InQuart = 11, OutQuart = 12, InOutQuart = 13,
    InQuint = 14, OutQuint = 15, InOutQuint = 16,
    InExpo = 17, OutExpo = 18, InOutExpo = 19,
    InCirc = 20, OutCirc = 21, InOutCirc = 22,
    InElastic = 23, OutElastic = 24, InOutElastic = 25,
    InBack = 26, OutBack = 27, InOutBack = 28,
    InBounce = 29, OutBounce = 30, InOutBounce = 31,
    // Swings between start and end; the overshoot gives the number of swings (an even number
    // ends on the start value).
    Flash = 32, InFlash = 33, OutFlash = 34, InOutFlash = 35,
    // Used by the library itself: 36 jumps straight to the end; 37 marks a tween whose ease is
    // a curve or a function.
    INTERNAL_Zero = 36,
    INTERNAL_Custom = 37,
};

inline constexpr int32_t kLastEaseNumber = 37;

// A custom ease: the eased fraction (0 at the start, 1 at the end) for `time` seconds into a
// `duration`, given the tween's overshoot (or amplitude) and period.
using EaseFunction = std::function<float(float time, float duration, float overshootOrAmplitude, float period)>;

}  // namespace Engine
