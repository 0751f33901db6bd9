/*
 * Replays recorded settings on a tween, mostly through the tween's own setters, and turns a curve
 * into an ease function at the moment it is recorded.
 */
#include "platform/tween/TweenParams.h"

#include <cmath>

#include "platform/tween/EaseFactory.h"

namespace Engine {

TweenParams& TweenParams::SetEase(const AnimationCurve& c) {
    customEase = EaseFactory::FromCurve(c);
    ease.reset();
    return *this;
}

void TweenParams::ApplyTo(Tween& t) const {
    // Written straight to the field, since the tween's SetId takes a number, a text or an object,
    // not a whole TweenId.
    if (id) t.X().id = *id;
    if (hasTarget) t.SetTarget(target.Get());
    if (autoKill) t.SetAutoKill(*autoKill);
    // A count or a type set alone keeps the tween's own value for the other.
    if (loops || loopType) t.SetLoops(loops.value_or(t.Loops()), loopType.value_or(t.loopType()));
    if (delay) t.SetDelay(*delay);
    if (customEase) t.SetEase(customEase);
    else if (ease) t.SetEase(*ease);
    // An infinite or NaN value leaves the tween's own in place.
    if (overshootOrAmplitude && std::isfinite(*overshootOrAmplitude)) t.overshoot_ = *overshootOrAmplitude;
    if (period && std::isfinite(*period)) t.period_ = *period;
    if (updateType || independentUpdate)
        t.SetUpdate(updateType.value_or(t.updateType()), independentUpdate.value_or(t.isIndependentUpdate()));
    if (timeScale) t.SetTimeScale(*timeScale);
    if (onStart) t.OnStart(onStart);
    if (onPlay) t.OnPlay(onPlay);
    if (onPause) t.OnPause(onPause);
    if (onRewind) t.OnRewind(onRewind);
    if (onUpdate) t.OnUpdate(onUpdate);
    if (onStepComplete) t.OnStepComplete(onStepComplete);
    if (onComplete) t.OnComplete(onComplete);
    if (onKill) t.OnKill(onKill);
}

}  // namespace Engine
