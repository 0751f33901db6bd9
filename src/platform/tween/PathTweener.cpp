/*
 * Moves a transform along a TweenPath and can turn it as it goes. ReadStart records the position,
 * MakeRelative shifts the waypoints by it and PrepareChange builds the path from both, so they
 * must run in that order before ApplyAt. ApplyAt then turns eased time into a fraction of the
 * path, places the transform, lets Orient turn it and reports a change of waypoint. The target is
 * looked up again at each use, because it may be gone by then.
 */
#include "platform/tween/PathTweener.h"

#include <algorithm>
#include <cmath>

namespace Engine {

PathTweener::PathTweener(Transform* target, bool local, std::vector<Vector3> waypoints, float duration, PathType type,
                         PathMode mode, int resolution)
    : Tweener(duration), target_(target), local_(local), waypoints_(std::move(waypoints)), type_(type), mode_(mode),
      resolution_(resolution) {
    if (static_cast<int>(type) < 0 || static_cast<int>(type) > 2) {
        Warn("path type " + std::to_string(static_cast<int>(type)) + " is unknown; straight segments are used");
        type_ = PathType::Linear;
    }
    if (static_cast<int>(mode) < 0 || static_cast<int>(mode) > 3) {
        Warn("path mode " + std::to_string(static_cast<int>(mode)) + " is unknown; Full3D is used");
        mode_ = PathMode::Full3D;
    }
    SetTarget(target);
}

PathTweener& PathTweener::SetLookAt(float lookAhead) {
    look_ = Look::Ahead;
    // The lower bound keeps the point aimed at ahead of the transform; at 0 there would be no
    // direction to face.
    lookAhead_ = std::isfinite(lookAhead) ? std::clamp(lookAhead, 0.0001f, 1.f) : 0.01f;
    return *this;
}

PathTweener& PathTweener::SetLookAt(Vector3 point) {
    look_ = Look::Point;
    lookPoint_ = point;
    return *this;
}

PathTweener& PathTweener::SetLookAt(Transform* target) {
    look_ = target ? Look::Target : Look::None;
    lookTarget_ = target;
    return *this;
}

PathTweener& PathTweener::SetPathClosed(bool closed) {
    // closed_ is read only when PrepareChange builds the path, so a later change could not reach
    // it.
    if (started_) Warn("SetPathClosed after the start is ignored");
    else closed_ = closed;
    return *this;
}

PathTweener& PathTweener::SetConstantSpeed(bool constant) {
    constantSpeed_ = constant;
    return *this;
}

PathTweener& PathTweener::OnWaypointChange(std::function<void(int)> fn) {
    onWaypoint_ = std::move(fn);
    return *this;
}

bool PathTweener::ReadStart() {
    Transform* t = target_.Get();
    if (!t) return false;
    start_ = local_ ? t->localPosition() : t->position();
    return true;
}

void PathTweener::MakeRelative() {
    // Changes the stored points in place, so a second call would add the start again.
    for (auto& p : waypoints_) p += start_;
}

bool PathTweener::SwapForFrom(bool) {
    Warn("From does not apply to paths");
    return false;
}

void PathTweener::PrepareChange() {
    std::vector<Vector3> points;
    points.reserve(waypoints_.size() + 1);
    // The start takes index 0, which makes the caller's first waypoint number 1.
    points.push_back(start_);
    points.insert(points.end(), waypoints_.begin(), waypoints_.end());
    path_.Build(points, type_, resolution_, closed_);
}

void PathTweener::ReleaseCallbacks() {
    Tweener::ReleaseCallbacks();
    onWaypoint_ = nullptr;
}

void PathTweener::Orient(Transform& t, Vector3 at, double fraction) {
    Vector3 toward;
    switch (look_) {
        case Look::Ahead: {
            // With a look-ahead of 0.1, fraction 0.85 aims at 0.95. From 0.95 the aim would lie
            // past the end, so the line from 0.9 to the end is used.
            double ahead = fraction + lookAhead_;
            if (ahead <= 1) {
                toward = path_.PointAt(ahead, constantSpeed_) - at;
            } else {
                // Near the end: the direction the path arrives in.
                toward = path_.end() - path_.PointAt(1 - lookAhead_, constantSpeed_);
            }
            break;
        }
        case Look::Point: toward = lookPoint_ - at; break;
        case Look::Target: {
            Transform* other = lookTarget_.Get();
            if (!other) return;
            toward = (local_ ? other->localPosition() : other->position()) - at;
            break;
        }
        case Look::None: return;
    }
    Quaternion q;
    switch (mode_) {
        case PathMode::Ignore: return;
        case PathMode::Sidescroller2D:
            // With no direction, atan2 would give 0 and swing the transform round; leaving early
            // keeps its present rotation.
            if (toward.x == 0 && toward.y == 0) return;
            q = Quaternion::Euler(0, 0, static_cast<float>(std::atan2(toward.y, toward.x) * 180 / 3.14159265358979323846));
            break;
        case PathMode::TopDown2D:
            // Without its height the direction is level. A purely vertical stretch becomes zero
            // and is caught by the length test of the next case.
            toward.y = 0;
            [[fallthrough]];
        case PathMode::Full3D:
            if (toward.sqrMagnitude() < 1e-12f) return;
            q = TweenLookRotation(toward, Vector3::up());
            break;
    }
    if (local_) t.SetLocalRotation(q);
    else t.SetRotation(q);
}

Tween::Applied PathTweener::ApplyAt(double loop, double time, Move move) {
    Transform* t = target_.Get();
    if (!t) return Applied::TargetGone;
    // Back and elastic eases overshoot, but the path has no points beyond its ends, so the
    // transform waits there instead.
    double fraction = std::clamp(static_cast<double>(EasedAt(time)), 0.0, 1.0);
    Vector3 p = path_.PointAt(fraction, constantSpeed_);
    // Incremental loops carry on from where the last ended: an increment of 2 on a path ending 3
    // units from its start adds 6 units.
    if (double inc = IncrementOf(loop); inc != 0) p += (path_.end() - start_) * static_cast<float>(inc);
    if (snapping_) p = TweenValue<Vector3>::Snap(p);
    if (local_) t->SetLocalPosition(p);
    else t->SetPosition(p);
    Orient(*t, p, fraction);
    int waypoint = path_.WaypointAt(fraction, constantSpeed_);
    if (waypoint != waypoint_) {
        // Recorded even on a silent move, so the same waypoint is not reported by the next audible
        // one.
        waypoint_ = waypoint;
        if (onWaypoint_ && move != Move::Silent) {
            // Moved out while it runs, as every callback is, so it may replace itself.
            auto fn = std::move(onWaypoint_);
            // A moved-from function has no defined content, so it is emptied explicitly for the
            // test after the call.
            onWaypoint_ = nullptr;
            fn(waypoint);
            // Not put back if the callback installed another or the callbacks were released
            // meanwhile.
            if (!onWaypoint_ && !released_) onWaypoint_ = std::move(fn);
        }
    }
    return Applied::Ok;
}

}  // namespace Engine
