// A reusable set of tween settings: filled once, given to any number of tweens with
// `tween.SetAs(params)`. Only what was set is applied.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/engine/AnimationCurve.h"
#include "platform/tween/Tween.h"

namespace Engine {

// Shared with scripts by handle, so that chained setters all reach the same set.
struct TweenParams : std::enable_shared_from_this<TweenParams> {
    // An empty optional means the setting was not given, and ApplyTo then leaves the tween's value
    // alone.
    std::optional<TweenId> id;
    Ref<Object> target;
    // Kept apart from the reference, which also reads null once a given target is destroyed.
    // SetTarget(nullptr) turns it off, so the tween keeps its own target.
    bool hasTarget = false;
    std::optional<bool> autoKill;
    std::optional<int> loops;
    std::optional<LoopType> loopType;
    std::optional<float> delay;
    std::optional<Ease> ease;
    std::optional<float> overshootOrAmplitude;
    std::optional<float> period;
    // At most one of this and `ease` is set through the setters: each clears the other, so the
    // last call wins.
    EaseFunction customEase;
    std::optional<UpdateType> updateType;
    std::optional<bool> independentUpdate;
    std::optional<float> timeScale;
    // An empty callback counts as not given, so a set cannot remove a callback the tween already
    // has.
    Tween::Callback onStart, onPlay, onPause, onRewind, onUpdate, onStepComplete, onComplete, onKill;

    // Chainable setters, as on a tween.
    TweenParams& SetId(int64_t v) { id = TweenId::Of(v); return *this; }
    TweenParams& SetId(std::string v) { id = TweenId::Of(std::move(v)); return *this; }
    // Null still fills the optional, with an id of kind None, so ApplyTo overwrites the tween's id
    // with none.
    TweenParams& SetId(const Object* v) { id = TweenId::Of(v); return *this; }
    TweenParams& SetTarget(Object* v) { target = v; hasTarget = v != nullptr; return *this; }
    TweenParams& SetAutoKill(bool v = true) { autoKill = v; return *this; }
    TweenParams& SetLoops(int v) { loops = v; return *this; }
    TweenParams& SetLoops(int v, LoopType type) { loops = v; loopType = type; return *this; }
    TweenParams& SetDelay(float v) { delay = v; return *this; }
    TweenParams& SetEase(Ease v) { ease = v; customEase = nullptr; return *this; }
    TweenParams& SetEase(Ease v, float o) { SetEase(v); overshootOrAmplitude = o; return *this; }
    TweenParams& SetEase(Ease v, float a, float p) { SetEase(v, a); period = p; return *this; }
    TweenParams& SetEase(EaseFunction f) { customEase = std::move(f); ease.reset(); return *this; }
    TweenParams& SetEase(const AnimationCurve& c);
    // Leaves the update type unset, so the tween keeps its own.
    TweenParams& SetUpdate(bool independent) { independentUpdate = independent; return *this; }
    // Records both values: SetUpdate(true) followed by SetUpdate(UpdateType::Late) ends up not
    // independent.
    TweenParams& SetUpdate(UpdateType type, bool independent = false) {
        updateType = type;
        independentUpdate = independent;
        return *this;
    }
    TweenParams& SetTimeScale(float v) { timeScale = v; return *this; }
    TweenParams& OnStart(Tween::Callback f) { onStart = std::move(f); return *this; }
    TweenParams& OnPlay(Tween::Callback f) { onPlay = std::move(f); return *this; }
    TweenParams& OnPause(Tween::Callback f) { onPause = std::move(f); return *this; }
    TweenParams& OnRewind(Tween::Callback f) { onRewind = std::move(f); return *this; }
    TweenParams& OnUpdate(Tween::Callback f) { onUpdate = std::move(f); return *this; }
    TweenParams& OnStepComplete(Tween::Callback f) { onStepComplete = std::move(f); return *this; }
    TweenParams& OnComplete(Tween::Callback f) { onComplete = std::move(f); return *this; }
    TweenParams& OnKill(Tween::Callback f) { onKill = std::move(f); return *this; }
    // Forgets every setting.
    TweenParams& Clear() {
        // Assignment does not touch the weak pointer inside enable_shared_from_this, so handles
        // already given out still own this same object.
        TweenParams empty;
        *this = empty;
        return *this;
    }

    void ApplyTo(Tween& t) const;
};

}  // namespace Engine
