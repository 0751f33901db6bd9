/*
 * Runs tweens that belong to no object and computes eased values on the spot. The value tweens and
 * the delayed call are built through Tweens, while EasedValue creates no tween and just evaluates
 * an ease or a curve.
 */
#include "platform/tween/TweenVirtual.h"

#include <algorithm>
#include <cmath>

#include "platform/tween/EaseFactory.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/Tweens.h"

namespace Engine {

// The getter returns a captured copy of the start, so no variable of the caller must outlive the
// call. An empty callback is accepted and skipped on each step.
std::shared_ptr<Tweener> TweenVirtual::Float(float from, float to, float duration, std::function<void(float)> onVirtualUpdate) {
    return Tweens::To([from] { return from; },
                      [fn = std::move(onVirtualUpdate)](float v) {
                          if (fn) fn(v);
                      },
                      to, duration);
}

// The type is written Engine::Vector3 because inside the class the plain name means this method.
std::shared_ptr<Tweener> TweenVirtual::Vector3(Engine::Vector3 from, Engine::Vector3 to, float duration,
                                               std::function<void(Engine::Vector3)> onVirtualUpdate) {
    return Tweens::To([from] { return from; },
                      [fn = std::move(onVirtualUpdate)](Engine::Vector3 v) {
                          if (fn) fn(v);
                      },
                      to, duration);
}

// The wait is a sequence holding nothing but an interval, and the callback is its completion
// handler.
std::shared_ptr<Tween> TweenVirtual::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    auto s = Tweens::Sequence();
    s->AppendInterval(delay);
    s->OnComplete(std::move(callback));
    s->SetUpdate(UpdateType::Normal, ignoreTimeScale);
    return s;
}

float TweenVirtual::EasedValue(float from, float to, float lifetimePercentage, Ease ease, float overshootOrAmplitude,
                               float period) {
    if (ease == Ease::Unset || ease == Ease::INTERNAL_Custom) ease = Tweens::defaultEaseType;
    // NaN and both infinities count as 0 and so give the start of the ease; finite values are
    // clamped, so 1.5 counts as 1.
    float p = std::isfinite(lifetimePercentage) ? std::clamp(lifetimePercentage, 0.f, 1.f) : 0.f;
    return from + (to - from) * EaseManager::Evaluate(ease, p, 1, overshootOrAmplitude, period);
}

float TweenVirtual::EasedValue(float from, float to, float lifetimePercentage, const AnimationCurve& curve) {
    float p = std::isfinite(lifetimePercentage) ? std::clamp(lifetimePercentage, 0.f, 1.f) : 0.f;
    // The clamped fraction is passed as time with a duration of 1. If the curve yields 0.25, going
    // from 10 to 20 gives 12.5.
    return from + (to - from) * EaseFactory::FromCurve(curve)(p, 1, 0, 0);
}

}  // namespace Engine
