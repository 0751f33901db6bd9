/*
 * Passes each of the four flight shapes to FlyToolStatic with Ease::Unset and sends the result
 * through Remember, which applies the curve and stores the tween. OnDisable then acts on that
 * stored tween alone.
 */
#include "widgets/FlyToolAnimationCurve.h"

#include "platform/tween/Tweener.h"
#include "widgets/FlyToolStatic.h"

namespace Tovela {

using Engine::Ease;
using Engine::Transform;
using Engine::Vector3;

// Null means FlyToolStatic refused the launch. It is stored all the same, so an earlier flight is
// forgotten and runs on even if this component is disabled.
void FlyToolAnimationCurve::Remember(std::shared_ptr<Engine::Tween> flight) {
    if (flight) SetCurveEase(*flight, curve);
    tween = std::move(flight);
}

void FlyToolAnimationCurve::FlyPos(Vector3 startPos, Vector3 tarPos, float time, Callback oncomplate) {
    Remember(FlyToolStatic::FlyPos(transform(), startPos, tarPos, time, Ease::Unset, std::move(oncomplate)));
}

void FlyToolAnimationCurve::FlyLocalPos(Vector3 startPos, Vector3 tarPos, float time, Callback oncomplate) {
    Remember(FlyToolStatic::FlyLocalPos(transform(), startPos, tarPos, time, Ease::Unset, std::move(oncomplate)));
}

void FlyToolAnimationCurve::FlyTF(Transform* start, Transform* tar, float time, Callback oncomplate) {
    Remember(FlyToolStatic::FlyTF(transform(), start, tar, time, Ease::Unset, std::move(oncomplate)));
}

void FlyToolAnimationCurve::FlyTFRandom(Transform* start, Transform* tar, float time, Callback oncomplate) {
    Remember(FlyToolStatic::FlyTFRandom(transform(), start, tar, time, Ease::Unset, std::move(oncomplate)));
}

void FlyToolAnimationCurve::OnDisable() {
    // The member is emptied before the kill, so code set off by the kill finds no flight
    // remembered.
    auto flight = std::move(tween);
    tween = nullptr;
    if (flight) flight->Kill(false);
}

}  // namespace Tovela
