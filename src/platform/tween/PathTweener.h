// A transform moved along a path through points, in world or local space. The path starts at
// where the transform is when the tween starts; with SetRelative the points are offsets from
// there. By default the transform moves at constant speed along the path's length.
//
// Looking ahead turns the transform along the path as it goes, by the path mode: Full3D points
// its forward axis at a point a little further on, TopDown2D turns it about the vertical axis,
// Sidescroller2D about the view axis (its right axis along the path).
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/Transform.h"
#include "platform/tween/TweenPath.h"
#include "platform/tween/Tweener.h"

namespace Engine {

class PathTweener final : public Tweener {
public:
    PathTweener(Transform* target, bool local, std::vector<Vector3> waypoints, float duration, PathType type, PathMode mode,
                int resolution);

    // Turns the transform towards the point `lookAhead` (a fraction of the path) further on.
    PathTweener& SetLookAt(float lookAhead);
    // Turns the transform towards a fixed point, or towards another transform as it moves.
    PathTweener& SetLookAt(Vector3 point);
    PathTweener& SetLookAt(Transform* target);
    // Runs back to the first point at the end.
    PathTweener& SetPathClosed(bool closed = true);
    // Off: every segment takes the same time, whatever its length.
    PathTweener& SetConstantSpeed(bool constant = true);
    // Called with the number of the waypoint just reached (1 for the first after the start).
    PathTweener& OnWaypointChange(std::function<void(int)> fn);

    const TweenPath& path() const { return path_; }
    PathType pathType() const { return type_; }
    PathMode pathMode() const { return mode_; }

protected:
    bool ReadStart() override;
    void MakeRelative() override;
    bool SwapForFrom(bool) override;
    void PrepareChange() override;
    double ChangeLength() const override { return path_.length(); }
    Applied ApplyAt(double loop, double time, Move move) override;
    void ReleaseCallbacks() override;

private:
    void Orient(Transform& t, Vector3 at, double fraction);

    enum class Look { None, Ahead, Point, Target };
    Ref<Transform> target_;
    bool local_;
    std::vector<Vector3> waypoints_;
    PathType type_;
    PathMode mode_;
    int resolution_;
    bool closed_ = false;
    bool constantSpeed_ = true;
    Look look_ = Look::None;
    float lookAhead_ = 0;
    Vector3 lookPoint_;
    Ref<Transform> lookTarget_;
    Vector3 start_;
    TweenPath path_;
    int waypoint_ = 0;
    std::function<void(int)> onWaypoint_;
};

}  // namespace Engine
