// A tweener: a tween of one value, read and written through an accessor.
//
// An accessor says how to reach the value: `FunctionAccess` wraps a getter and a setter
// (scripts, custom values); `PropertyAccess` holds a weak handle on an engine object and two
// plain functions, so a shortcut costs no allocation and never keeps its object alive. Any
// type with `alive()`, `Get()` and `Set(v)` serves.
//
// Settings of its own: From (start at the given value and go to the current one), relative
// end values (the end is an offset from the start), speed-based durations (the duration is
// units per second), snapping to whole numbers, and an axis constraint for vectors.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/engine/Math.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Tween.h"

namespace Engine {

class Tweener : public Tween {
public:
    // Starts at the given end value (or at the current value plus it, when relative) and goes
    // to the current value. The start value is put in place at once. Refused after the start.
    Tweener& From(bool isRelative = false);
    // The end value is an offset from the start value.
    Tweener& SetRelative(bool isRelative = true);
    // The duration given at creation is a speed in units per second.
    Tweener& SetSpeedBased(bool isSpeedBased = true);
    // Whole numbers on every step.
    Tweener& SetSnapping(bool snapping = true);
    // Only these axes of a vector change; the others are read fresh on every step.
    Tweener& SetAxisConstraint(AxisConstraint axis);
    Tweener& SetOptions(const VectorOptions& options) {
        SetAxisConstraint(options.axisConstraint);
        return SetSnapping(options.snapping);
    }
    // Text tweens: markup tags are copied whole and count as no characters (on by default).
    Tweener& SetRichText(bool enabled);
    // Text tweens: the characters still to come show as random ones from this set.
    Tweener& SetScramble(ScrambleMode mode, std::string customChars = {});

    bool isFrom() const { return isFrom_; }
    bool isRelative() const { return isRelative_; }
    bool isSpeedBased() const { return speedBased_; }
    bool snapping() const { return snapping_; }

protected:
    explicit Tweener(float duration);

    bool Startup() final;
    // Reads the current value into the start; false when the target is gone.
    virtual bool ReadStart() = 0;
    // end := start + end.
    virtual void MakeRelative() = 0;
    // For From: start := end (or current + end), end := current, and the start is applied.
    virtual bool SwapForFrom(bool relative) = 0;
    // Prepares the per-step values once start and end are known.
    virtual void PrepareChange() = 0;
    // How far the value travels, for speed-based durations.
    virtual double ChangeLength() const { return 0; }
    // The constraint changed; vectors keep it as a mask of components.
    virtual void OnAxisConstraint(AxisConstraint) {}
    // Text settings; only text tweens keep them.
    virtual void OnTextOptions(bool /*richText*/) {}
    virtual void OnScramble(ScrambleMode, std::string /*customChars*/) {}

    bool isFrom_ = false;
    bool isRelative_ = false;
    bool speedBased_ = false;
    bool snapping_ = false;
    bool startRead_ = false;
    double speed_ = 0;
};

// ---- accessors ----

template <class T>
struct FunctionAccess {
    std::function<T()> get;
    std::function<void(T)> set;
    bool alive() const { return true; }
    T Get() const { return get ? get() : T{}; }
    void Set(const T& v) const {
        if (set) set(v);
    }
};

template <class Target, class T>
struct PropertyAccess {
    Ref<Target> target;
    T (*get)(const Target&);
    void (*set)(Target&, const T&);
    // Get and Set come after alive() said yes, within the same step.
    bool alive() const { return target.Get() != nullptr; }
    T Get() const { return get(*target.Unchecked()); }
    void Set(const T& v) const { set(*target.Unchecked(), v); }
};

// ---- arithmetic per value type ----

// Components are masked by bits: x (or r) 1, y (g) 2, z (b) 4, w (a) 8; 0 means all.
template <class T>
struct TweenValue;

template <>
struct TweenValue<float> {
    static float Add(float a, float b) { return a + b; }
    static float Sub(float a, float b) { return a - b; }
    static float At(float s, float, float c, double loop, float e) { return static_cast<float>(s + c * (loop + e)); }
    static float Snap(float v) { return std::round(v); }
    static float Mask(float v, int) { return v; }
    static float Merge(float, float v, int) { return v; }
    static double Length(float c) { return std::fabs(c); }
};

template <>
struct TweenValue<int> {
    static int Add(int a, int b) {
        int64_t d = static_cast<int64_t>(a) + b;
        return d > INT32_MAX ? INT32_MAX : (d < INT32_MIN ? INT32_MIN : static_cast<int>(d));
    }
    static int Sub(int a, int b) {
        int64_t d = static_cast<int64_t>(a) - b;
        return d > INT32_MAX ? INT32_MAX : (d < INT32_MIN ? INT32_MIN : static_cast<int>(d));
    }
    static int At(int s, int, int c, double loop, float e) {
        double v = std::round(s + static_cast<double>(c) * (loop + e));
        return v >= INT32_MAX ? INT32_MAX : (v <= INT32_MIN ? INT32_MIN : static_cast<int>(v));
    }
    static int Snap(int v) { return v; }
    static int Mask(int v, int) { return v; }
    static int Merge(int, int v, int) { return v; }
    static double Length(int c) { return std::fabs(static_cast<double>(c)); }
};

template <>
struct TweenValue<Vector2> {
    static Vector2 Add(Vector2 a, Vector2 b) { return a + b; }
    static Vector2 Sub(Vector2 a, Vector2 b) { return a - b; }
    static Vector2 At(Vector2 s, Vector2, Vector2 c, double loop, float e) {
        float k = static_cast<float>(loop + e);
        return {s.x + c.x * k, s.y + c.y * k};
    }
    static Vector2 Snap(Vector2 v) { return {std::round(v.x), std::round(v.y)}; }
    static Vector2 Mask(Vector2 v, int m) { return m ? Vector2(m & 1 ? v.x : 0, m & 2 ? v.y : 0) : v; }
    static Vector2 Merge(Vector2 cur, Vector2 v, int m) { return m ? Vector2(m & 1 ? v.x : cur.x, m & 2 ? v.y : cur.y) : v; }
    static double Length(Vector2 c) { return c.magnitude(); }
};

template <>
struct TweenValue<Vector3> {
    static Vector3 Add(Vector3 a, Vector3 b) { return a + b; }
    static Vector3 Sub(Vector3 a, Vector3 b) { return a - b; }
    static Vector3 At(Vector3 s, Vector3, Vector3 c, double loop, float e) {
        float k = static_cast<float>(loop + e);
        return {s.x + c.x * k, s.y + c.y * k, s.z + c.z * k};
    }
    static Vector3 Snap(Vector3 v) { return {std::round(v.x), std::round(v.y), std::round(v.z)}; }
    static Vector3 Mask(Vector3 v, int m) { return m ? Vector3(m & 1 ? v.x : 0, m & 2 ? v.y : 0, m & 4 ? v.z : 0) : v; }
    static Vector3 Merge(Vector3 cur, Vector3 v, int m) {
        return m ? Vector3(m & 1 ? v.x : cur.x, m & 2 ? v.y : cur.y, m & 4 ? v.z : cur.z) : v;
    }
    static double Length(Vector3 c) { return c.magnitude(); }
};

template <>
struct TweenValue<Vector4> {
    static Vector4 Add(Vector4 a, Vector4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
    static Vector4 Sub(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    static Vector4 At(Vector4 s, Vector4, Vector4 c, double loop, float e) {
        float k = static_cast<float>(loop + e);
        return {s.x + c.x * k, s.y + c.y * k, s.z + c.z * k, s.w + c.w * k};
    }
    static Vector4 Snap(Vector4 v) { return {std::round(v.x), std::round(v.y), std::round(v.z), std::round(v.w)}; }
    static Vector4 Mask(Vector4 v, int m) {
        return m ? Vector4{m & 1 ? v.x : 0, m & 2 ? v.y : 0, m & 4 ? v.z : 0, m & 8 ? v.w : 0} : v;
    }
    static Vector4 Merge(Vector4 cur, Vector4 v, int m) {
        return m ? Vector4{m & 1 ? v.x : cur.x, m & 2 ? v.y : cur.y, m & 4 ? v.z : cur.z, m & 8 ? v.w : cur.w} : v;
    }
    static double Length(Vector4 c) { return std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z + c.w * c.w); }
};

template <>
struct TweenValue<Color> {
    static Color Add(Color a, Color b) { return a + b; }
    static Color Sub(Color a, Color b) { return a - b; }
    static Color At(Color s, Color, Color c, double loop, float e) {
        float k = static_cast<float>(loop + e);
        return {s.r + c.r * k, s.g + c.g * k, s.b + c.b * k, s.a + c.a * k};
    }
    static Color Snap(Color v) { return {std::round(v.r), std::round(v.g), std::round(v.b), std::round(v.a)}; }
    static Color Mask(Color v, int m) {
        return m ? Color(m & 1 ? v.r : 0, m & 2 ? v.g : 0, m & 4 ? v.b : 0, m & 8 ? v.a : 0) : v;
    }
    static Color Merge(Color cur, Color v, int m) {
        return m ? Color(m & 1 ? v.r : cur.r, m & 2 ? v.g : cur.g, m & 4 ? v.b : cur.b, m & 8 ? v.a : cur.a) : v;
    }
    static double Length(Color c) { return std::sqrt(c.r * c.r + c.g * c.g + c.b * c.b + c.a * c.a); }
};

// Rotations: relative ends compose, the step is a spherical interpolation, the length an angle.
Quaternion TweenSlerpUnclamped(Quaternion a, Quaternion b, float t);

template <>
struct TweenValue<Quaternion> {
    static Quaternion Add(Quaternion a, Quaternion b) { return a * b; }
    static Quaternion Sub(Quaternion end, Quaternion start) { return start.Inverse() * end; }
    static Quaternion At(Quaternion s, Quaternion end, Quaternion, double, float e) { return TweenSlerpUnclamped(s, end, e); }
    static Quaternion Snap(Quaternion v) { return v; }
    static Quaternion Mask(Quaternion v, int) { return v; }
    static Quaternion Merge(Quaternion, Quaternion v, int) { return v; }
    static double Length(Quaternion c) {
        double w = std::fabs(std::clamp(c.w, -1.f, 1.f));
        return 2 * std::acos(w) * 180.0 / 3.14159265358979323846;
    }
};

// ---- the plain value tweener ----

template <class T, class Access>
class ValueTweener final : public Tweener {
public:
    ValueTweener(Access access, T end, float duration, int mask = 0)
        : Tweener(duration), access_(std::move(access)), end_(end), mask_(mask) {}

protected:
    bool ReadStart() override {
        if (!access_.alive()) return false;
        start_ = access_.Get();
        return true;
    }
    void MakeRelative() override { end_ = TweenValue<T>::Add(start_, end_); }
    bool SwapForFrom(bool relative) override {
        if (!ReadStart()) return false;
        T current = start_;
        start_ = relative ? TweenValue<T>::Add(current, end_) : TweenValue<T>::Merge(current, end_, mask_);
        end_ = current;
        access_.Set(start_);
        return true;
    }
    void PrepareChange() override { change_ = TweenValue<T>::Mask(TweenValue<T>::Sub(end_, start_), mask_); }
    double ChangeLength() const override { return TweenValue<T>::Length(change_); }
    void OnAxisConstraint(AxisConstraint axis) override { mask_ = static_cast<int>(axis); }

    Applied ApplyAt(double loop, double time, Move) override {
        if (!access_.alive()) return Applied::TargetGone;
        T v = TweenValue<T>::At(start_, end_, change_, IncrementOf(loop), EasedAt(time));
        if (snapping_) v = TweenValue<T>::Snap(v);
        if (mask_) v = TweenValue<T>::Merge(access_.Get(), v, mask_);
        access_.Set(v);
        return Applied::Ok;
    }

private:
    Access access_;
    T start_{}, end_{}, change_{};
    int mask_;
};

}  // namespace Engine
