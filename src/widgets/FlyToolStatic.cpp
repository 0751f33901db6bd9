/*
 * Checks the transforms, places the mover at its start and hands the rest to Launch, which builds
 * the tween and its completion step. The four shapes differ in the space they use and in the
 * `snapTo` function they pass, which is asked for the final position only at completion. Callers
 * own the returned tween jointly with whatever else holds it, and may replace its ease afterwards.
 */
#include "widgets/FlyToolStatic.h"

#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/tween/TweenShortcuts.h"

namespace Tovela {

using Engine::Ref;
using Engine::Transform;
using Engine::Vector3;

namespace {

// Reports just the first missing transform, in the order mover, `start`, `tar`. The ends count
// only with `needsEnds`, since the position-based flights have none to check.
bool Check(const char* what, Transform* tf, Transform* start = nullptr, Transform* tar = nullptr, bool needsEnds = false) {
    const char* missing = !tf ? "the transform to move" : needsEnds && !start ? "start" : needsEnds && !tar ? "tar" : nullptr;
    if (!missing) return true;
    Engine::Log::Error(std::string("FlyToolStatic.") + what + ": " + missing + " is none; nothing flies");
    return false;
}

// The completion step: snap, then call back. The snap writes only while the transform lives
// (a tween on a destroyed transform never completes, but a caller may complete it by hand).
std::shared_ptr<Engine::Tweener> Launch(Transform* tf, bool local, Vector3 end, float time, Engine::Ease ease,
                                        std::function<Vector3()> snapTo, FlyToolStatic::Callback oncomplate) {
    auto tween = local ? Engine::TweenShortcuts::DOLocalMove(tf, end, time) : Engine::TweenShortcuts::DOMove(tf, end, time);
    tween->SetEase(ease);
    // The mover is captured as a Ref, not a raw pointer, because this step may run after the
    // transform is destroyed.
    tween->OnComplete([moved = Ref<Transform>(tf), local, snapTo = std::move(snapTo), oncomplate = std::move(oncomplate)] {
        if (Transform* t = moved.Get()) {
            Vector3 at = snapTo();
            if (local) t->SetLocalPosition(at); else t->SetPosition(at);
        }
        // Runs after the snap, so the callback sees the mover at its final position. It stands
        // outside the check above, so completing by hand still calls back when the mover is gone.
        if (oncomplate) oncomplate();
    });
    return tween;
}

}  // namespace

std::shared_ptr<Engine::Tweener> FlyToolStatic::FlyPos(Transform* tf, Vector3 startPos, Vector3 tarPos, float time,
                                                       Engine::Ease ease, Callback oncomplate) {
    if (!Check("FlyPos", tf)) return nullptr;
    // The tween is given only an end point, so the start has to be written to the transform before
    // Launch.
    tf->SetPosition(startPos);
    return Launch(tf, false, tarPos, time, ease, [tarPos] { return tarPos; }, std::move(oncomplate));
}

std::shared_ptr<Engine::Tweener> FlyToolStatic::FlyLocalPos(Transform* tf, Vector3 startPos, Vector3 tarPos, float time,
                                                            Engine::Ease ease, Callback oncomplate) {
    if (!Check("FlyLocalPos", tf)) return nullptr;
    tf->SetLocalPosition(startPos);
    return Launch(tf, true, tarPos, time, ease, [tarPos] { return tarPos; }, std::move(oncomplate));
}

std::shared_ptr<Engine::Tweener> FlyToolStatic::FlyTF(Transform* tf, Transform* start, Transform* tar, float time,
                                                      Engine::Ease ease, Callback oncomplate) {
    if (!Check("FlyTF", tf, start, tar, true)) return nullptr;
    tf->SetPosition(start->position());
    // Where the target was last seen, for a snap after it is gone.
    auto lastSeen = std::make_shared<Vector3>(tar->position());
    // The snap and the update step below share one `lastSeen` through the shared_ptr; separate
    // copies would leave the snap with the launch position once `tar` is gone.
    Ref<Transform> target(tar);
    // The tween's end stays where `tar` was at launch. If `tar` moves 2 units meanwhile, the mover
    // still flies to the old spot and jumps those 2 units in the snap.
    auto tween = Launch(tf, false, *lastSeen, time, ease,
                        [target, lastSeen] {
                            if (Transform* t = target.Get()) *lastSeen = t->position();
                            return *lastSeen;
                        },
                        std::move(oncomplate));
    tween->OnUpdate([target, lastSeen] {
        if (Transform* t = target.Get()) *lastSeen = t->position();
    });
    return tween;
}

std::shared_ptr<Engine::Tweener> FlyToolStatic::FlyTFRandom(Transform* tf, Transform* start, Transform* tar, float time,
                                                            Engine::Ease ease, Callback oncomplate) {
    if (!Check("FlyTFRandom", tf, start, tar, true)) return nullptr;
    tf->SetPosition(start->position());
    const Vector3 corner = tar->position();
    // Draws in hundredths of a unit and scales back: with the corner at (1, 2), draws of 185 and
    // 240 give offsets 1.85 and 2.4 and a landing at (2.85, 4.4).
    const float rx = Engine::Random::Range(0.f, kRandomBoxWidth * 100.f) / 100.f;
    const float ry = Engine::Random::Range(0.f, kRandomBoxHeight * 100.f) / 100.f;
    const Vector3 landing{corner.x + rx, corner.y + ry, corner.z};
    // Tween and snap use the same stored point, so a `tar` that moves or disappears after launch
    // changes nothing.
    return Launch(tf, false, landing, time, ease, [landing] { return landing; }, std::move(oncomplate));
}

void SetCurveEase(Engine::Tween& tween, const Engine::AnimationCurve& curve) {
    // Replaces the ease Launch has set, which is why the curve-based tools call this on the
    // returned tween.
    if (curve.length() > 0) tween.SetEase(curve);
}

}  // namespace Tovela
