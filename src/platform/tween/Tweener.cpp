/*
 * Holds the settings shared by value tweens and the step that fixes start, change and duration.
 * Settings that shape the change must come before Startup, which subclasses serve through hooks
 * such as ReadStart and PrepareChange.
 */
#include "platform/tween/Tweener.h"

#include <cmath>

namespace Engine {

namespace {
constexpr double kMaxSeconds = 1e9;
}

// Blends two rotations at constant angular speed; t outside 0 to 1 carries on past the ends.
Quaternion TweenSlerpUnclamped(Quaternion a, Quaternion b, float t) {
    double dot = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z +
                 static_cast<double>(a.w) * b.w;
    // The shorter way round: q and -q are the same rotation.
    if (dot < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        dot = -dot;
    }
    double ka, kb;
    // Near-equal rotations make sinTheta almost 0, so plain linear weights replace the division;
    // the result is normalised below.
    if (dot > 0.9995) {
        ka = 1 - t;
        kb = t;
    } else {
        double theta = std::acos(std::min(dot, 1.0));
        double sinTheta = std::sin(theta);
        ka = std::sin((1 - t) * theta) / sinTheta;
        kb = std::sin(t * theta) / sinTheta;
    }
    Quaternion q{static_cast<float>(ka * a.x + kb * b.x), static_cast<float>(ka * a.y + kb * b.y),
                 static_cast<float>(ka * a.z + kb * b.z), static_cast<float>(ka * a.w + kb * b.w)};
    double n = std::sqrt(static_cast<double>(q.x) * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // Written with a negation so that a NaN length also returns a.
    if (!(n > 1e-12)) return a;
    return {static_cast<float>(q.x / n), static_cast<float>(q.y / n), static_cast<float>(q.z / n), static_cast<float>(q.w / n)};
}

Tweener::Tweener(float duration) {
    if (!(duration >= 0)) {
        if (duration < 0 || std::isnan(duration))
            Warn("a duration of " + std::to_string(duration) + " s counts as 0");
        duration = 0;
    }
    duration_ = std::min<double>(duration, kMaxSeconds);
    // Keeps the given number as units per second, in case SetSpeedBased is turned on later.
    speed_ = duration_;
}

// Must come before the start value is read, since it swaps start and end.
Tweener& Tweener::From(bool isRelative) {
    if (!active_) return *this;
    if (started_ || startRead_) {
        Warn("From after the start value was read is ignored");
        return *this;
    }
    isFrom_ = true;
    // If the swap does not happen now, startRead_ stays false and Startup reads the start.
    if (SwapForFrom(isRelative)) startRead_ = true;
    return *this;
}

Tweener& Tweener::SetRelative(bool isRelative) {
    if (started_) Warn("SetRelative after the start is ignored");
    else isRelative_ = isRelative;
    return *this;
}

Tweener& Tweener::SetSpeedBased(bool isSpeedBased) {
    if (started_) Warn("SetSpeedBased after the start is ignored");
    else speedBased_ = isSpeedBased;
    return *this;
}

Tweener& Tweener::SetSnapping(bool snapping) {
    snapping_ = snapping;
    return *this;
}

Tweener& Tweener::SetAxisConstraint(AxisConstraint axis) {
    int bits = static_cast<int>(axis);
    if (bits < 0 || bits > 15) {
        Warn("axis constraint " + std::to_string(bits) + " is unknown; every axis is tweened");
        axis = AxisConstraint::None;
    }
    if (started_) Warn("SetAxisConstraint after the start is ignored");
    else OnAxisConstraint(axis);
    return *this;
}

Tweener& Tweener::SetRichText(bool enabled) {
    OnTextOptions(enabled);
    return *this;
}

Tweener& Tweener::SetScramble(ScrambleMode mode, std::string customChars) {
    int n = static_cast<int>(mode);
    if (n < 0 || n > 5) {
        Warn("scramble mode " + std::to_string(n) + " is unknown; no scrambling");
        mode = ScrambleMode::None;
    }
    OnScramble(mode, std::move(customChars));
    return *this;
}

bool Tweener::Startup() {
    if (!startRead_ && !ReadStart()) return false;
    startRead_ = true;
    // From has already been given its own relative flag, so it is left out here.
    if (isRelative_ && !isFrom_) MakeRelative();
    PrepareChange();
    if (speedBased_) {
        double length = ChangeLength();
        // A length of 10 at speed 5 takes 2 s; a speed of 0 or a length that is not finite gives
        // 0. This must follow PrepareChange, as the length is that of the prepared change.
        duration_ = speed_ > 0 && std::isfinite(length) ? std::min(length / speed_, kMaxSeconds) : 0.0;
    }
    return true;
}

}  // namespace Engine
