// One key of an `AnimationCurve`: a value at a time, with the slopes the curve leaves it with
// (out) and arrives at it with (in), in value units per second.
//
// Weights shape a segment beyond its slopes: a weighted side pulls the segment's control point
// `weight` of the segment's length away from the key (1/3 gives the plain Hermite segment).
// Only the sides that `weightedMode` names use their weight; the others count as 1/3.
#pragma once

#include <cstdint>

namespace Engine {

enum class WeightedMode : int32_t {
    None = 0,  // both sides unweighted
    In = 1,    // the arriving side uses inWeight
    Out = 2,   // the leaving side uses outWeight
    Both = 3,
};

struct Keyframe {
    static constexpr float kDefaultWeight = 1.f / 3.f;

    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    float inWeight = kDefaultWeight;
    float outWeight = kDefaultWeight;
    WeightedMode weightedMode = WeightedMode::None;

    constexpr Keyframe() = default;
    constexpr Keyframe(float t, float v) : time(t), value(v) {}
    constexpr Keyframe(float t, float v, float in, float out) : time(t), value(v), inTangent(in), outTangent(out) {}
    constexpr Keyframe(float t, float v, float in, float out, float inW, float outW)
        : time(t), value(v), inTangent(in), outTangent(out), inWeight(inW), outWeight(outW),
          weightedMode(WeightedMode::Both) {}

    constexpr bool inWeighted() const { return (static_cast<int32_t>(weightedMode) & 1) != 0; }
    constexpr bool outWeighted() const { return (static_cast<int32_t>(weightedMode) & 2) != 0; }

    constexpr bool operator==(const Keyframe&) const = default;
};

}  // namespace Engine
