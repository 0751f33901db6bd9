// The geometry of a path tween: segments through the points (straight, Catmull-Rom or cubic
// Bézier), and a table of arc lengths so that a fraction of the path can be reached at
// constant speed.
#pragma once

#include <vector>

#include "platform/engine/Math.h"
#include "platform/tween/TweenTypes.h"

namespace Engine {

class TweenPath {
public:
    // `points` starts with the path's first point. Cubic Bézier takes the points after the
    // first in threes (control 1, control 2, end of segment); two left over make a quadratic
    // segment (control, end), one a straight one. A closed path runs back to its first point.
    // `resolution` is the number of samples per segment for the arc lengths (1 … 100).
    void Build(const std::vector<Vector3>& points, PathType type, int resolution, bool closed);

    // The point at `fraction` (0 … 1) of the path: of its length when `constantSpeed`, else of
    // its segments (each segment the same share of time).
    Vector3 PointAt(double fraction, bool constantSpeed) const;
    // The number of segments fully passed at `fraction` (the waypoint last reached).
    int WaypointAt(double fraction, bool constantSpeed) const;
    double length() const { return table_.empty() ? 0.0 : table_.back(); }
    int segmentCount() const { return static_cast<int>(segments_.size()); }
    Vector3 end() const { return end_; }

private:
    struct Segment {
        Vector3 a, b, c, d;  // straight: a to d; Catmull-Rom: b to c with a and d beside; Bézier: a … d
        int kind;            // 0 straight, 1 Catmull-Rom, 2 Bézier
    };
    static Vector3 Evaluate(const Segment& s, double u);
    // The segment and its parameter at `fraction`.
    void Locate(double fraction, bool constantSpeed, size_t* segment, double* u) const;

    std::vector<Segment> segments_;
    std::vector<double> table_;  // cumulative length at every sample, segment after segment
    int resolution_ = 10;
    Vector3 start_, end_;
};

// A rotation whose forward axis points along `forward`, with `up` as near the up axis as it
// can be.
Quaternion TweenLookRotation(Vector3 forward, Vector3 up);

}  // namespace Engine
