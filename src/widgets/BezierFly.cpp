/*
 * Samples a curve into points, gives them to a path tween and keeps that tween in `tween`, the
 * handle through which the next flight or a disable stops it.
 */
#include "widgets/BezierFly.h"

#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"
#include "platform/tween/PathTweener.h"
#include "platform/tween/TweenShortcuts.h"
#include "widgets/BezierMath.h"

namespace Tovela {

using Engine::Transform;
using Engine::Vector3;

std::vector<Vector3> BezierFly::Points(Vector3 start, Vector3 mid, Vector3 end, int count) {
    std::vector<Vector3> points;
    points.reserve(count > 0 ? static_cast<size_t>(count) + 1 : 1);
    // Stops short of t = 1: a `count` of 4 gives 0, 0.25, 0.5 and 0.75, and the exact `end`
    // follows as the fifth point.
    for (int i = 0; i < count; ++i)
        points.push_back(BezierMath::Bezier_2(start, mid, end, static_cast<float>(i) / static_cast<float>(count)));
    points.push_back(end);
    return points;
}

void BezierFly::Fly(Vector3 start, Vector3 mid, Vector3 end, int count, float timeLength, int pathType, Callback callBack) {
    Kill();
    auto path = Engine::TweenShortcuts::DOPath(transform(), Points(start, mid, end, count), timeLength,
                                               static_cast<Engine::PathType>(pathType), Engine::PathMode::Full3D,
                                               kPathResolution);
    path->SetEase(ease);
    if (callBack) {
        path->OnComplete([self = Engine::Ref<Transform>(transform()), callBack = std::move(callBack)] {
            callBack(self.Get());
        });
    }
    tween = std::move(path);
}

void BezierFly::Kill() {
    // The member is emptied before the tween is killed, so code run by the kill finds no current
    // flight here.
    auto flight = std::move(tween);
    tween = nullptr;
    if (flight) flight->Kill(false);
}

void BezierFly::OnDisable() { Kill(); }

}  // namespace Tovela
