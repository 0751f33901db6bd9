/*
 * Launches flights through FlyToolStatic with no ease of their own, then applies the authored
 * curve to the returned tween.
 */
#include "widgets/FlyCurveTool.h"

#include "platform/tween/Tweener.h"
#include "widgets/FlyToolStatic.h"

namespace Tovela {

using Engine::Ease;
using Engine::Vector3;

void FlyCurveTool::FlyPos(Vector3 startPos, Vector3 tarPos, float time, Callback oncomplate) {
    tween = FlyToolStatic::FlyPos(transform(), startPos, tarPos, time, Ease::Unset, std::move(oncomplate));
    // A refused launch returns null, and `tween` has already been overwritten, so Dispose can no
    // longer reach an earlier flight.
    if (tween) SetCurveEase(*tween, Curve);
}

void FlyCurveTool::FlyLocalPos(Vector3 startPos, Vector3 tarPos, float time, Callback oncomplate) {
    tween = FlyToolStatic::FlyLocalPos(transform(), startPos, tarPos, time, Ease::Unset, std::move(oncomplate));
    if (tween) SetCurveEase(*tween, Curve);
}

void FlyCurveTool::Dispose() {
    auto flight = std::move(tween);
    tween = nullptr;
    if (flight) flight->Kill(false);
}

}  // namespace Tovela
