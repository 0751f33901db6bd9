// Punches and shakes: a value swung away from its start and back along offsets keyed at even
// times, ending exactly on the start value. The offsets are fixed when the tween is made (a
// shake's from a generator seeded by its settings and its target), so a given punch or shake
// always moves the same way.
#pragma once

#include <vector>

#include "platform/tween/Tweener.h"

namespace Engine {

// `vibrato` swings along `direction`, each smaller than the last; backswings reach
// `elasticity` (0 … 1) of the way past the start.
std::vector<Vector3> TweenPunchOffsets(Vector3 direction, int vibrato, float elasticity);
// Jolts up to `strength` per axis, `vibrato` per second of `duration`, each turned up to
// `randomness` degrees from the opposite of the last, fading out when asked.
std::vector<Vector3> TweenShakeOffsets(Vector3 strength, float duration, int vibrato, float randomness, bool fadeOut,
                                       uint64_t seed);

template <class Access>
class OffsetTweener final : public Tweener {
public:
    OffsetTweener(Access access, std::vector<Vector3> offsets, float duration)
        : Tweener(duration), access_(std::move(access)), offsets_(std::move(offsets)) {}

protected:
    bool ReadStart() override {
        if (!access_.alive()) return false;
        start_ = access_.Get();
        return true;
    }
    void MakeRelative() override {}
    bool SwapForFrom(bool) override {
        Warn("From does not apply to punches and shakes");
        return false;
    }
    void PrepareChange() override {}
    double ChangeLength() const override {
        double length = 0;
        for (size_t i = 1; i < offsets_.size(); ++i) length += (offsets_[i] - offsets_[i - 1]).magnitude();
        return length;
    }
    Applied ApplyAt(double, double time, Move) override {
        if (!access_.alive()) return Applied::TargetGone;
        Vector3 offset;
        if (offsets_.size() >= 2) {
            double at = std::clamp(static_cast<double>(EasedAt(time)), 0.0, 1.0) * static_cast<double>(offsets_.size() - 1);
            size_t i = std::min(static_cast<size_t>(at), offsets_.size() - 2);
            offset = Vector3::LerpUnclamped(offsets_[i], offsets_[i + 1], static_cast<float>(at - static_cast<double>(i)));
        }
        Vector3 v = start_ + offset;
        if (snapping_) v = TweenValue<Vector3>::Snap(v);
        access_.Set(v);
        return Applied::Ok;
    }

private:
    Access access_;
    std::vector<Vector3> offsets_;
    Vector3 start_;
};

}  // namespace Engine
