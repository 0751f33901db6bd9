// Straight flights of a transform from a start to a target, on the tweening library: the four
// shapes every fly tool shares, as static operations that return the tween.
//
//   FlyPos       world position := startPos, tween to tarPos (world), snap to tarPos
//   FlyLocalPos  the same in local space
//   FlyTF        from `start`'s world position to where `tar` is at launch; the snap goes to
//                where `tar` is at completion (it may have moved)
//   FlyTFRandom  from `start` to a point P drawn at launch in a box 3.7 wide and 4.8 high whose
//                lower-left corner is `tar`; snap to P
//
// The path is a straight segment travelled along the eased progress. On completion the
// transform is put exactly on the target and then `oncomplate` runs (when given). The tween's
// target is the moving transform, so `Tweens.Kill(transform)` finds it, and once the transform
// is destroyed the flight ends quietly: no more writes, no snap, no callback.
//
// A `tar` destroyed before the flight completes: the snap goes to the last position `tar` was
// seen at (read on every step of the flight, and at launch), and the callback still runs, so a
// presentation waiting on it goes on.
#pragma once

#include <functional>
#include <memory>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Math.h"
#include "platform/tween/Ease.h"

namespace Engine {
class Transform;
class Tween;
class Tweener;
}  // namespace Engine

namespace Tovela {

class FlyToolStatic {
public:
    using Callback = std::function<void()>;

    // Each returns the flight, or null (with an error line) when a transform it needs is none.
    static std::shared_ptr<Engine::Tweener> FlyPos(Engine::Transform* tf, Engine::Vector3 startPos,
                                                   Engine::Vector3 tarPos, float time, Engine::Ease ease,
                                                   Callback oncomplate = {});
    static std::shared_ptr<Engine::Tweener> FlyLocalPos(Engine::Transform* tf, Engine::Vector3 startPos,
                                                        Engine::Vector3 tarPos, float time, Engine::Ease ease,
                                                        Callback oncomplate = {});
    static std::shared_ptr<Engine::Tweener> FlyTF(Engine::Transform* tf, Engine::Transform* start,
                                                  Engine::Transform* tar, float time, Engine::Ease ease,
                                                  Callback oncomplate = {});
    static std::shared_ptr<Engine::Tweener> FlyTFRandom(Engine::Transform* tf, Engine::Transform* start,
                                                        Engine::Transform* tar, float time, Engine::Ease ease,
                                                        Callback oncomplate = {});

    // The box of FlyTFRandom, in world units, from the target's corner.
    static constexpr float kRandomBoxWidth = 3.7f;
    static constexpr float kRandomBoxHeight = 4.8f;
};

// Eases a flight by an authored curve. A curve without keys (none authored) would hold the
// object at its start until the snap, so it leaves the library's default ease instead.
void SetCurveEase(Engine::Tween& tween, const Engine::AnimationCurve& curve);

}  // namespace Tovela
