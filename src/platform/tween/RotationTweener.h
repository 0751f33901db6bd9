// A rotation tweened through Euler angles, reaching its end by the rotate mode (see
// RotateMode). The accessor reads and writes the rotation as a quaternion.
#pragma once

#include "platform/tween/Tweener.h"

namespace Engine {

// The per-axis difference from `from` to `to` in (-180, 180]: the shortest way round.
Vector3 TweenShortestAngles(Vector3 from, Vector3 to);

// ApplyAt works out each rotation afresh from the stored start and change, so rounding errors do
// not pile up from frame to frame.
template <class Access>
class RotationTweener final : public Tweener {
public:
    RotationTweener(Access access, Vector3 endEuler, float duration, RotateMode mode)
        : Tweener(duration), access_(std::move(access)), end_(endEuler), mode_(mode) {
        if (static_cast<int>(mode) < 0 || static_cast<int>(mode) > 3) {
            Warn("rotate mode " + std::to_string(static_cast<int>(mode)) + " is unknown; Fast is used");
            mode_ = RotateMode::Fast;
        }
    }

protected:
    // In these modes end_ is an amount to turn, not an orientation to reach.
    bool AddsAngles() const { return mode_ == RotateMode::WorldAxisAdd || mode_ == RotateMode::LocalAxisAdd; }
    bool ReadStart() override {
        if (!access_.alive()) return false;
        start_ = access_.Get();
        startEuler_ = start_.eulerAngles();
        return true;
    }
    void MakeRelative() override {
        if (!AddsAngles()) end_ = startEuler_ + end_;
    }
    // From 30 with an end of 90, the tween runs from 90 back to 30; when relative, it starts at
    // 120. The new start is written at once, so the target jumps there before the first ApplyAt.
    bool SwapForFrom(bool relative) override {
        if (!ReadStart() || AddsAngles()) {
            if (AddsAngles()) Warn("From does not apply to rotations that add angles");
            return false;
        }
        Vector3 current = startEuler_;
        startEuler_ = relative ? current + end_ : end_;
        end_ = current;
        start_ = Quaternion::Euler(startEuler_);
        access_.Set(start_);
        return true;
    }
    void PrepareChange() override {
        // From 350 to 10, Fast turns by 20 and FastBeyond360 by -340.
        switch (mode_) {
            case RotateMode::Fast: change_ = TweenShortestAngles(startEuler_, end_); break;
            case RotateMode::FastBeyond360: change_ = end_ - startEuler_; break;
            default: change_ = end_; break;
        }
    }
    double ChangeLength() const override { return change_.magnitude(); }
    Applied ApplyAt(double loop, double time, Move) override {
        if (!access_.alive()) return Applied::TargetGone;
        // A change of 90 with an increment of 1 and an eased half gives 135 degrees.
        Vector3 turn = change_ * static_cast<float>(IncrementOf(loop) + EasedAt(time));
        Quaternion q;
        switch (mode_) {
            // The order of the product decides the axes: on the left the turn is about the outer
            // axes, on the right about the object's own, already rotated ones.
            case RotateMode::WorldAxisAdd: q = Quaternion::Euler(turn) * start_; break;
            case RotateMode::LocalAxisAdd: q = start_ * Quaternion::Euler(turn); break;
            default: {
                Vector3 e = startEuler_ + turn;
                q = Quaternion::Euler(snapping_ ? TweenValue<Vector3>::Snap(e) : e);
                break;
            }
        }
        access_.Set(q);
        return Applied::Ok;
    }

private:
    Access access_;
    Quaternion start_;
    Vector3 startEuler_, end_, change_;
    RotateMode mode_;
};

}  // namespace Engine
