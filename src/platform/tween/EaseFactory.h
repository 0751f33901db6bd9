// Eases made from other things: a curve, or a stepped version of an ease.
#pragma once

#include "platform/engine/AnimationCurve.h"
#include "platform/tween/Ease.h"

namespace Engine {

class EaseFactory {
public:
    // The curve as an ease: the progress (0 … 1) runs along the curve's keyed span, first key
    // to last, and the curve's value is the eased fraction.
    static EaseFunction FromCurve(AnimationCurve curve);
    // Holds the ease for 1/motionFps seconds at a time, like hand-drawn animation. A rate of
    // 0 or less leaves the ease smooth.
    static EaseFunction StopMotion(int motionFps, Ease ease = Ease::Unset);
    static EaseFunction StopMotion(int motionFps, AnimationCurve curve);
    static EaseFunction StopMotion(int motionFps, EaseFunction ease);
};

}  // namespace Engine
