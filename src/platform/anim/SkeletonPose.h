// The live pose of one skeleton: every bone's local values and world transform, every slot's
// tint and shown region. A pose is made for one SkeletonData and allocates only when made.
//
// World transforms are 2x3 affine matrices in the skeleton's own space:
//
//   | a  b  worldX |      a point p of the bone's space lands at
//   | c  d  worldY |      (a·p.x + b·p.y + worldX, c·p.x + d·p.y + worldY)
#pragma once

#include <memory>
#include <vector>

#include "platform/anim/SkeletonData.h"

namespace Engine {

struct SkeletonBone {
    // Local values, as animations set them.
    float x = 0, y = 0, angle = 0, scaleX = 1, scaleY = 1;
    // World transform, after UpdateWorldTransforms.
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    float worldAngle() const;   // degrees, of the bone's x axis
    float worldScaleX() const;  // length of the bone's x axis
    float worldScaleY() const;
    Vector2 LocalToWorld(Vector2 p) const { return {a * p.x + b * p.y + worldX, c * p.x + d * p.y + worldY}; }
};

struct SkeletonSlot {
    Color tint = Color::white();
    int region = -1;
};

class SkeletonPose {
public:
    explicit SkeletonPose(std::shared_ptr<const SkeletonData> data);

    const SkeletonData& data() const { return *data_; }
    std::vector<SkeletonBone>& bones() { return bones_; }
    const std::vector<SkeletonBone>& bones() const { return bones_; }
    std::vector<SkeletonSlot>& slots() { return slots_; }
    const std::vector<SkeletonSlot>& slots() const { return slots_; }

    SkeletonBone* FindBone(std::string_view name);
    SkeletonSlot* FindSlot(std::string_view name);

    // Bones and slots back to the data's setup pose (world transforms are not updated).
    void SetToSetupPose();
    // World transforms from the local values, parents first.
    void UpdateWorldTransforms();

private:
    std::shared_ptr<const SkeletonData> data_;
    std::vector<SkeletonBone> bones_;
    std::vector<SkeletonSlot> slots_;
};

}  // namespace Engine
