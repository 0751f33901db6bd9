/*
 * Wraps a curve, or a stepped version of an ease, in an EaseFunction whose closure owns what it
 * needs. The StopMotion overloads meet in the one taking a function, which rounds the time down
 * before calling the inner ease; ease numbers reach it through EaseManager::Evaluate, curves
 * through FromCurve.
 */
#include "platform/tween/EaseFactory.h"

#include <cmath>

#include "platform/tween/EaseManager.h"
#include "platform/tween/Tweens.h"

namespace Engine {

EaseFunction EaseFactory::FromCurve(AnimationCurve curve) {
    return [curve = std::move(curve)](float time, float duration, float, float) {
        float progress = duration > 0 ? time / duration : 1.f;
        // Fewer than two keys give no span to run along, and with none curve[0] would not exist.
        if (curve.length() < 2) return curve.Evaluate(0);
        float first = curve[0].time, last = curve[curve.length() - 1].time;
        return curve.Evaluate(first + progress * (last - first));
    };
}

EaseFunction EaseFactory::StopMotion(int motionFps, EaseFunction ease) {
    if (!ease) return StopMotion(motionFps, Ease::Unset);
    return [motionFps, ease = std::move(ease)](float time, float duration, float o, float p) {
        // At 10 steps a second, 0.57 s is eased as 0.5 s. The last moment is not rounded, so the
        // ease still reaches its end.
        if (motionFps > 0 && time < duration) {
            float step = 1.f / static_cast<float>(motionFps);
            time = std::floor(time / step) * step;
        }
        return ease(time, duration, o, p);
    };
}

EaseFunction EaseFactory::StopMotion(int motionFps, Ease ease) {
    if (ease == Ease::Unset || !EaseManager::IsKnown(static_cast<int>(ease)) || ease == Ease::INTERNAL_Custom)
        ease = Tweens::defaultEaseType;
    return StopMotion(motionFps, EaseFunction([ease](float t, float d, float o, float p) {
                          return EaseManager::Evaluate(ease, t, d, o, p);
                      }));
}

EaseFunction EaseFactory::StopMotion(int motionFps, AnimationCurve curve) {
    return StopMotion(motionFps, FromCurve(std::move(curve)));
}

}  // namespace Engine
