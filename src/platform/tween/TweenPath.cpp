/*
 * Turns a list of points into curve segments and answers where a given fraction of the path lies.
 * Build must run first: it makes the segments, then samples them into a running table of lengths.
 * Queries go through Locate, which maps the fraction to a segment and a parameter, by the table or
 * by equal shares, and Evaluate turns those into a point. A separate helper builds a rotation from
 * a direction.
 */
#include "platform/tween/TweenPath.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
Vector3 Lerp(Vector3 a, Vector3 b, double u) { return Vector3::LerpUnclamped(a, b, static_cast<float>(u)); }
}  // namespace

void TweenPath::Build(const std::vector<Vector3>& input, PathType type, int resolution, bool closed) {
    segments_.clear();
    table_.clear();
    resolution_ = std::clamp(resolution, 1, 100);
    std::vector<Vector3> pts = input;
    // No input becomes one default point. A single point makes no segments, so the length is 0 and
    // PointAt returns start_.
    if (pts.empty()) pts.push_back({});
    start_ = pts.front();
    if (type == PathType::CubicBezier) {
        // `i` is the next unused point and `from` the end of the last segment. Six points give a
        // cubic from the first four, then a quadratic from the two left.
        size_t i = 1;
        Vector3 from = pts[0];
        while (i < pts.size()) {
            size_t left = pts.size() - i;
            if (left >= 3) {
                segments_.push_back({from, pts[i], pts[i + 1], pts[i + 2], 2});
                from = pts[i + 2];
                i += 3;
            } else if (left == 2) {
                // A quadratic is stored as the equal cubic, its controls two thirds of the way
                // from each end to `c`: ends 0 and 6 with control 3 give 2 and 4.
                Vector3 c = pts[i], to = pts[i + 1];
                segments_.push_back({from, Lerp(from, c, 2.0 / 3), Lerp(to, c, 2.0 / 3), to, 2});
                from = to;
                i += 2;
            } else {
                segments_.push_back({from, {}, {}, pts[i], 0});
                from = pts[i];
                i += 1;
            }
        }
        if (closed && !(from == start_)) segments_.push_back({from, {}, {}, start_, 0});
    } else {
        // Repeating the first point makes the closing segment an ordinary one. A, B, C becomes A,
        // B, C, A, so the neighbour before the first segment is pts[n - 2], C, and the one after
        // the last is pts[1], B.
        if (closed && pts.size() > 1 && !(pts.back() == pts.front())) pts.push_back(pts.front());
        const size_t n = pts.size();
        for (size_t i = 0; i + 1 < n; ++i) {
            if (type == PathType::CatmullRom) {
                // The points beside the ends: the path's other end when closed, else mirrored.
                Vector3 before = i > 0 ? pts[i - 1] : (closed && n > 2 ? pts[n - 2] : pts[i] * 2.f - pts[i + 1]);
                Vector3 after = i + 2 < n ? pts[i + 2] : (closed && n > 2 ? pts[1] : pts[i + 1] * 2.f - pts[i]);
                segments_.push_back({before, pts[i], pts[i + 1], after, 1});
            } else {
                segments_.push_back({pts[i], {}, {}, pts[i + 1], 0});
            }
        }
    }
    end_ = segments_.empty() ? start_ : Evaluate(segments_.back(), 1);
    // One leading 0 plus `resolution_` entries per segment: entry i * resolution_ + k is the
    // length up to sample k of segment i. Locate relies on this layout.
    table_.reserve(segments_.size() * static_cast<size_t>(resolution_) + 1);
    table_.push_back(0);
    double total = 0;
    for (const auto& s : segments_) {
        Vector3 prev = Evaluate(s, 0);
        for (int k = 1; k <= resolution_; ++k) {
            Vector3 p = Evaluate(s, static_cast<double>(k) / resolution_);
            double step = (p - prev).magnitude();
            // A step that is not finite adds nothing, which keeps NaN out of the table; the binary
            // search in Locate needs it in ascending order.
            total += std::isfinite(step) ? step : 0.0;
            table_.push_back(total);
            prev = p;
        }
    }
}

Vector3 TweenPath::Evaluate(const Segment& s, double u) {
    switch (s.kind) {
        // Runs from b at u = 0 to c at u = 1; a and d only shape the tangents.
        case 1: {
            double u2 = u * u, u3 = u2 * u;
            auto axis = [&](float p0, float p1, float p2, float p3) {
                return static_cast<float>(0.5 * (2 * p1 + (-p0 + p2) * u + (2 * p0 - 5 * p1 + 4 * p2 - p3) * u2 +
                                                 (-p0 + 3 * p1 - 3 * p2 + p3) * u3));
            };
            return {axis(s.a.x, s.b.x, s.c.x, s.d.x), axis(s.a.y, s.b.y, s.c.y, s.d.y), axis(s.a.z, s.b.z, s.c.z, s.d.z)};
        }
        case 2: {
            double v = 1 - u;
            double k0 = v * v * v, k1 = 3 * v * v * u, k2 = 3 * v * u * u, k3 = u * u * u;
            auto axis = [&](float p0, float p1, float p2, float p3) {
                return static_cast<float>(k0 * p0 + k1 * p1 + k2 * p2 + k3 * p3);
            };
            return {axis(s.a.x, s.b.x, s.c.x, s.d.x), axis(s.a.y, s.b.y, s.c.y, s.d.y), axis(s.a.z, s.b.z, s.c.z, s.d.z)};
        }
        default: return Lerp(s.a, s.d, u);
    }
}

// Needs at least one segment, since n - 1 would wrap around at 0; both callers check first. A
// fraction that is not finite counts as 0.
void TweenPath::Locate(double fraction, bool constantSpeed, size_t* segment, double* u) const {
    const size_t n = segments_.size();
    double f = std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
    double g;  // in segments
    if (constantSpeed && length() > 0) {
        double target = f * length();
        // Finds the last sample at or before the target. With table 0, 2, 6 and resolution 1,
        // fraction 0.5 gives target 3, j = 1 and frac 0.25, so g = 1.25: a quarter into the second
        // segment.
        size_t j = static_cast<size_t>(std::upper_bound(table_.begin(), table_.end(), target) - table_.begin());
        j = j == 0 ? 0 : j - 1;
        // At the full length there is no following sample to interpolate towards.
        if (j >= table_.size() - 1) {
            g = static_cast<double>(n);
        } else {
            double span = table_[j + 1] - table_[j];
            double frac = span > 0 ? (target - table_[j]) / span : 0.0;
            g = (static_cast<double>(j) + frac) / resolution_;
        }
    } else {
        g = f * static_cast<double>(n);
    }
    // At the path's end g equals n, so the last segment is used with u = 1.
    size_t s = std::min(static_cast<size_t>(g), n - 1);
    *segment = s;
    *u = std::clamp(g - static_cast<double>(s), 0.0, 1.0);
}

Vector3 TweenPath::PointAt(double fraction, bool constantSpeed) const {
    if (segments_.empty()) return start_;
    size_t s;
    double u;
    Locate(fraction, constantSpeed, &s, &u);
    return Evaluate(segments_[s], u);
}

int TweenPath::WaypointAt(double fraction, bool constantSpeed) const {
    if (segments_.empty()) return 0;
    size_t s;
    double u;
    Locate(fraction, constantSpeed, &s, &u);
    // u reaches 1 only at the path's end, so three segments give 3 there, and 1 at fraction 0.5
    // with equal shares.
    return static_cast<int>(s) + (u >= 1 ? 1 : 0);
}

Quaternion TweenLookRotation(Vector3 forward, Vector3 up) {
    Vector3 f = forward.normalized();
    if (f.sqrMagnitude() == 0) return Quaternion::identity();
    Vector3 r = Vector3::Cross(up, f);
    // An up vector parallel to `f` gives no sideways axis, so x is tried instead, then z in case
    // `f` lies along x.
    if (r.sqrMagnitude() < 1e-12f) r = Vector3::Cross(Vector3(1, 0, 0), f);
    if (r.sqrMagnitude() < 1e-12f) r = Vector3::Cross(Vector3(0, 0, 1), f);
    r = r.normalized();
    Vector3 u = Vector3::Cross(f, r);
    // The rotation matrix has r, u and f as columns.
    double m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
    double trace = m00 + m11 + m22;
    double x, y, z, w;
    // Each branch divides by s, four times the component it takes from the diagonal. Choosing a
    // large one avoids dividing by almost zero: in a half turn w is 0, so one of x, y or z must
    // lead.
    if (trace > 0) {
        double s = std::sqrt(trace + 1) * 2;
        w = 0.25 * s;
        x = (m21 - m12) / s;
        y = (m02 - m20) / s;
        z = (m10 - m01) / s;
    } else if (m00 > m11 && m00 > m22) {
        double s = std::sqrt(1 + m00 - m11 - m22) * 2;
        w = (m21 - m12) / s;
        x = 0.25 * s;
        y = (m01 + m10) / s;
        z = (m02 + m20) / s;
    } else if (m11 > m22) {
        double s = std::sqrt(1 + m11 - m00 - m22) * 2;
        w = (m02 - m20) / s;
        x = (m01 + m10) / s;
        y = 0.25 * s;
        z = (m12 + m21) / s;
    } else {
        double s = std::sqrt(1 + m22 - m00 - m11) * 2;
        w = (m10 - m01) / s;
        x = (m02 + m20) / s;
        y = (m12 + m21) / s;
        z = 0.25 * s;
    }
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), static_cast<float>(w)};
}

}  // namespace Engine
