/*
 * Keeps a skeleton's local bone values and turns them into world matrices in one forward pass.
 * Construction sizes both arrays from the shared data, copies the setup values and computes the
 * matrices, so a new pose can be read at once. Afterwards the two steps are separate: changed
 * local values show in the matrices only after UpdateWorldTransforms.
 */
#include "platform/anim/SkeletonPose.h"

#include <cmath>

namespace Engine {

// (a, c) is where the bone's x axis points, so a = 0, c = 1 gives 90 degrees.
float SkeletonBone::worldAngle() const { return std::atan2(c, a) * Mathf::Rad2Deg; }
float SkeletonBone::worldScaleX() const { return std::sqrt(a * a + c * c); }
float SkeletonBone::worldScaleY() const { return std::sqrt(b * b + d * d); }

SkeletonPose::SkeletonPose(std::shared_ptr<const SkeletonData> data) : data_(std::move(data)) {
    bones_.resize(data_->bones().size());
    slots_.resize(data_->slots().size());
    SetToSetupPose();
    UpdateWorldTransforms();
}

SkeletonBone* SkeletonPose::FindBone(std::string_view name) {
    int i = data_->FindBone(name);
    return i < 0 ? nullptr : &bones_[static_cast<size_t>(i)];
}

SkeletonSlot* SkeletonPose::FindSlot(std::string_view name) {
    int i = data_->FindSlot(name);
    return i < 0 ? nullptr : &slots_[static_cast<size_t>(i)];
}

void SkeletonPose::SetToSetupPose() {
    const auto& bd = data_->bones();
    for (size_t i = 0; i < bones_.size(); ++i) {
        SkeletonBone& b = bones_[i];
        b.x = bd[i].position.x;
        b.y = bd[i].position.y;
        b.angle = bd[i].angle;
        b.scaleX = bd[i].scale.x;
        b.scaleY = bd[i].scale.y;
    }
    const auto& sd = data_->slots();
    for (size_t i = 0; i < slots_.size(); ++i) {
        slots_[i].tint = sd[i].tint;
        slots_[i].region = sd[i].setupRegion;
    }
}

void SkeletonPose::UpdateWorldTransforms() {
    const auto& bd = data_->bones();
    for (size_t i = 0; i < bones_.size(); ++i) {
        SkeletonBone& b = bones_[i];
        const float r = b.angle * Mathf::Deg2Rad;
        const float cs = std::cos(r), sn = std::sin(r);
        // Local linear part: rotate · scale.
        const float la = cs * b.scaleX, lb = -sn * b.scaleY, lc = sn * b.scaleX, ld = cs * b.scaleY;
        const int parent = bd[i].parent;
        if (parent < 0) {
            b.a = la;
            b.b = lb;
            b.c = lc;
            b.d = ld;
            b.worldX = b.x;
            b.worldY = b.y;
            continue;
        }
        // The parent's matrix must already be final in this pass, so the data has to list a parent
        // before its children.
        const SkeletonBone& p = bones_[static_cast<size_t>(parent)];
        b.a = p.a * la + p.b * lc;
        b.b = p.a * lb + p.b * ld;
        b.c = p.c * la + p.d * lc;
        b.d = p.c * lb + p.d * ld;
        // With a parent at (10, 0) turned 90 degrees (a = 0, b = -1, c = 1, d = 0), a local (5, 0)
        // lands at (10, 5).
        b.worldX = p.a * b.x + p.b * b.y + p.worldX;
        b.worldY = p.c * b.x + p.d * b.y + p.worldY;
    }
}

}  // namespace Engine
