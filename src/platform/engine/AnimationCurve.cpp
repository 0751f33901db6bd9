/*
 * Keeps keys sorted by strictly increasing, finite time and turns a time into a value. SetKeys,
 * AddKey and MoveKey each keep that order, which the binary searches rely on. Evaluate folds the
 * time into the keyed span by the wrap modes, finds the neighbouring keys and hands them to
 * EvaluateSegment. That one uses a Hermite polynomial, or solves a Bézier curve when either facing
 * side is weighted.
 */
#include "platform/engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

bool EarlierKey(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

// A weight as a fraction of the segment; what is not a number counts as none.
double SideWeight(bool weighted, float w) {
    // An unweighted side facing a weighted one still needs a handle length, so it takes the
    // default.
    if (!weighted) return Keyframe::kDefaultWeight;
    // The upper limit keeps the Bézier's time component from running backwards: 1.5 becomes 1, and
    // -0.2 becomes 0.
    return w > 0 ? (w < 1 ? w : 1.0) : 0.0;
}

double Cubic(double p0, double p1, double p2, double p3, double u) {
    double v = 1 - u;
    return v * v * v * p0 + 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u * p3;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
    // This comes before the sort because NaN compares false with everything and would break the
    // ordering the sort needs.
    std::erase_if(keys, [](const Keyframe& k) { return !std::isfinite(k.time); });
    // Stability keeps equal times in the order given, so unique keeps the first: times 1, 0, 1
    // with values 5, 2, 7 become (0, 2), (1, 5).
    std::stable_sort(keys.begin(), keys.end(), EarlierKey);
    keys.erase(std::unique(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time == b.time; }),
               keys.end());
    keys_ = std::move(keys);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // From (0, 0) to (2, 6) the slope is 3. Equal times would divide by zero; they get slope 0,
    // and SetKeys then drops the second key.
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.f;
    return AnimationCurve{Keyframe(t0, v0, slope, slope), Keyframe(t1, v1, slope, slope)};
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve{Keyframe(t0, v0, 0, 0), Keyframe(t1, v1, 0, 0)};
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
    return AnimationCurve{Keyframe(t0, v, 0, 0), Keyframe(t1, v, 0, 0)};
}

int AnimationCurve::AddKey(float time, float value) { return AddKey(Keyframe(time, value)); }

int AnimationCurve::AddKey(const Keyframe& key) {
    if (!std::isfinite(key.time)) return -1;
    auto it = std::lower_bound(keys_.begin(), keys_.end(), key, EarlierKey);
    // lower_bound stops at the first key not earlier than the new one, so only that key can hold
    // the same time.
    if (it != keys_.end() && it->time == key.time) return -1;
    // Inserting may move the keys: the index is taken from the returned position afterwards.
    auto placed = keys_.insert(it, key);
    return static_cast<int>(placed - keys_.begin());
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
    if (index < 0 || index >= length() || !std::isfinite(key.time)) return -1;
    Keyframe moved = key;
    // The key's own slot is skipped, so replacing a key without changing its time is no clash.
    for (int i = 0; i < length(); ++i)
        if (i != index && keys_[static_cast<size_t>(i)].time == key.time) moved.time = keys_[static_cast<size_t>(index)].time;
    // The old key goes before the search, so the position found already counts without it: with
    // times 0, 1, 2, moving key 0 to 1.5 returns index 1.
    keys_.erase(keys_.begin() + index);
    auto it = std::lower_bound(keys_.begin(), keys_.end(), moved, EarlierKey);
    auto placed = keys_.insert(it, moved);
    return static_cast<int>(placed - keys_.begin());
}

bool AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= length()) return false;
    keys_.erase(keys_.begin() + index);
    return true;
}

float AnimationCurve::WrapTime(float time) const {
    // Needs at least two keys: their distinct times make the span positive, and the fmod calls
    // divide by it. Evaluate answers shorter curves itself.
    const double start = keys_.front().time, end = keys_.back().time, span = end - start;
    WrapMode mode;
    // Times equal to an end pass through unchanged, so a looping curve shows its last value
    // exactly at the end and its first value one span later.
    if (time < start) mode = preWrapMode;
    else if (time > end) mode = postWrapMode;
    else return time;
    double offset = static_cast<double>(time) - start;
    double wrapped;
    switch (mode) {
        case WrapMode::Loop:
            wrapped = std::fmod(offset, span);
            // fmod keeps the sign of the offset: with keys from 0 to 2, time -0.5 gives -0.5 and
            // is lifted to 1.5.
            if (wrapped < 0) wrapped += span;
            break;
        case WrapMode::PingPong:
            wrapped = std::fmod(offset, 2 * span);
            if (wrapped < 0) wrapped += 2 * span;
            // The second half of the double span runs backwards: with a span of 2, offset 3 reads
            // as 1.
            if (wrapped > span) wrapped = 2 * span - wrapped;
            break;
        default:
            return time < start ? static_cast<float>(start) : static_cast<float>(end);
    }
    // An infinite time has no place in a repeat; it holds the nearer end.
    if (!std::isfinite(wrapped)) return time < start ? static_cast<float>(start) : static_cast<float>(end);
    return static_cast<float>(start + wrapped);
}

float AnimationCurve::EvaluateSegment(const Keyframe& a, const Keyframe& b, float time) {
    // An infinite slope is a step: the segment holds the first key's value.
    if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;
    const double dt = static_cast<double>(b.time) - a.time;
    const double s = (time - a.time) / dt;
    if (!a.outWeighted() && !b.inWeighted()) {
        const double s2 = s * s, s3 = s2 * s;
        // Tangents are slopes per unit of time and the polynomial runs over 0 to 1, so they are
        // scaled by the segment's length. Keys (0, 0) and (2, 6) with slope 3 give 3 at time 1.
        const double m0 = a.outTangent * dt, m1 = b.inTangent * dt;
        return static_cast<float>((2 * s3 - 3 * s2 + 1) * a.value + (s3 - 2 * s2 + s) * m0 + (-2 * s3 + 3 * s2) * b.value +
                                  (s3 - s2) * m1);
    }
    // A weighted segment is the Bézier curve through the keys whose inner control points sit
    // `weight` of the segment's length along each key's slope. Its time component rises
    // monotonically for weights in [0, 1], so the parameter for `time` is found by halving.
    const double w0 = SideWeight(a.outWeighted(), a.outWeight), w1 = SideWeight(b.inWeighted(), b.inWeight);
    // Time is normalised to the segment, so its control points are 0, x1, x2 and 1.
    const double x1 = w0, x2 = 1 - w1;
    double lo = 0, hi = 1;
    // Forty halvings narrow the parameter to about 1e-12, finer than a float result can show.
    for (int i = 0; i < 40; ++i) {
        double mid = (lo + hi) / 2;
        if (Cubic(0, x1, x2, 1, mid) < s) lo = mid;
        else hi = mid;
    }
    const double u = (lo + hi) / 2;
    // Each handle moves by its time length times its slope: weight 0.5, length 2 and slope 3 lift
    // y1 by 3.
    const double y1 = a.value + w0 * dt * a.outTangent, y2 = b.value - w1 * dt * b.inTangent;
    return static_cast<float>(Cubic(a.value, y1, y2, b.value, u));
}

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    // NaN must be caught here, since it would pass through WrapTime and upset the search below.
    if (keys_.size() == 1 || std::isnan(time)) return keys_.front().value;
    time = WrapTime(time);
    // Finds the first key strictly later, so a time exactly on a key starts the segment at that
    // key.
    auto next = std::upper_bound(keys_.begin(), keys_.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    if (next == keys_.begin()) return keys_.front().value;
    if (next == keys_.end()) return keys_.back().value;
    return EvaluateSegment(*(next - 1), *next, time);
}

}  // namespace Engine
