// Tweens of no object: a value handed to a callback on every step, a call after a delay, and
// an eased value computed on the spot.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "platform/tween/Ease.h"
#include "platform/tween/EaseManager.h"

namespace Engine {

class Tween;
class Tweener;

class TweenVirtual {
public:
    // `onVirtualUpdate` gets the value on every step, from `from` to `to`.
    static std::shared_ptr<Tweener> Float(float from, float to, float duration, std::function<void(float)> onVirtualUpdate);
    static std::shared_ptr<Tweener> Vector3(Engine::Vector3 from, Engine::Vector3 to, float duration,
                                            std::function<void(Engine::Vector3)> onVirtualUpdate);
    // Calls `callback` after `delay` seconds (of real time unless told to follow the time scale).
    static std::shared_ptr<Tween> DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);
    // The value `lifetimePercentage` (0 … 1) of the way from `from` to `to` along the ease.
    static float EasedValue(float from, float to, float lifetimePercentage, Ease ease,
                            float overshootOrAmplitude = EaseManager::kDefaultOvershoot, float period = 0);
    static float EasedValue(float from, float to, float lifetimePercentage, const AnimationCurve& curve);
};

}  // namespace Engine
