// A keyframed curve: a function of time authored as keys, evaluated as cubic Hermite segments
// between neighbouring keys (or cubic Bézier segments where a key is weighted).
//
// Curves are values: copying a curve copies its keys, a component's curve field is copied when
// the component is instantiated, and a curve handed to scripts is the script's own copy.
// Before the first and after the last key the curve follows its wrap modes; the default holds
// the first and last value.
//
// Used for authored motion (reel spins, reveal pacing, a ripple's wave profile), as eases of
// tweens, and by animation clips. Not a spline library: one dimension, time strictly
// increasing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/engine/Keyframe.h"

namespace Engine {

// What a curve does outside its keys.
enum class WrapMode : int32_t {
    Clamp = 0,     // holds the first (before) or last (after) key's value
    Loop = 1,      // repeats the keyed span
    PingPong = 2,  // repeats the keyed span forwards, then backwards
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Keys in any order; keys at a time already taken, or at a time that is not a number, are
    // dropped (the first one at a time stays).
    explicit AnimationCurve(std::vector<Keyframe> keys);
    AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // A smooth step from (t0, v0) to (t1, v1), flat at both ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // The value v from t0 to t1.
    static AnimationCurve Constant(float t0, float t1, float v);

    // The curve's value at `time`. No keys: 0; one key: its value. A time that is not a number
    // reads as the time of the first key.
    float Evaluate(float time) const;

    // Inserts a key in time order and returns its index, or -1 when a key at that time exists
    // or the time is not a finite number.
    int AddKey(float time, float value);
    int AddKey(const Keyframe& key);
    // Replaces key `index` and returns its new index (the order is kept). When another key
    // holds the new time, the key keeps its old time and takes everything else. -1 when
    // `index` is out of range or the time is not finite.
    int MoveKey(int index, const Keyframe& key);
    // False when `index` is out of range.
    bool RemoveKey(int index);
    void ClearKeys() { keys_.clear(); }

    int length() const { return static_cast<int>(keys_.size()); }
    const std::vector<Keyframe>& keys() const { return keys_; }
    // As the constructor: sorted, duplicate and non-finite times dropped.
    void SetKeys(std::vector<Keyframe> keys);
    const Keyframe& operator[](int index) const { return keys_[static_cast<size_t>(index)]; }

    WrapMode preWrapMode = WrapMode::Clamp;
    WrapMode postWrapMode = WrapMode::Clamp;

    bool operator==(const AnimationCurve&) const = default;

private:
    float WrapTime(float time) const;
    static float EvaluateSegment(const Keyframe& a, const Keyframe& b, float time);

    std::vector<Keyframe> keys_;
};

}  // namespace Engine
