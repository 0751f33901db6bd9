/*
 * Carries a skeleton from its data to a drawable mesh. Build makes the pose and player on first
 * need, Advance poses the bones from the view's own tracks or from an Animator, and RebuildMesh
 * turns the shown regions into quads. Several entry points may call Build, which leaves an
 * existing pose alone. The mesh object is made once and refilled in place, so the MeshFilter set
 * up in Awake need not be given a new one.
 */
#include "platform/anim/SkeletonView.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/engine/GameObject.h"

namespace Engine {

namespace {
// A lasting null handle, so RebuildMesh can point at a texture handle whether or not the region
// has a sprite.
const std::shared_ptr<Texture2D> kNoTexture;
}  // namespace

void SkeletonView::SetSkeletonData(std::shared_ptr<SkeletonData> data) {
    data_ = std::move(data);
    // Both were made for the old data, and Build returns early while a pose remains.
    pose_.reset();
    player_.reset();
    started_ = false;
    // On a template or an inactive object the work waits until Awake, player() or pose() asks for
    // it.
    if (gameObject() && !gameObject()->isTemplate() && gameObject()->activeInHierarchy()) Build();
}

void SkeletonView::Build() {
    if (!mesh_) mesh_ = Mesh::Create();
    if (!data_ || pose_) return;
    pose_ = std::make_unique<SkeletonPose>(data_);
    player_ = std::make_unique<SkeletonPlayer>(data_);
    // Set before the first Apply, so the mesh built below already reflects the starting animation.
    if (!started_ && !startingAnimation.empty()) player_->SetAnimation(0, startingAnimation, startingLoop);
    started_ = true;
    player_->Apply(*pose_);
    RebuildMesh();
}

SkeletonPlayer* SkeletonView::player() {
    if (data_ && !player_) Build();
    return player_.get();
}

SkeletonPose* SkeletonView::pose() {
    if (data_ && !pose_) Build();
    return pose_.get();
}

MeshRenderer* SkeletonView::meshRenderer() const { return GetComponent<MeshRenderer>(); }

void SkeletonView::Awake() {
    if (!GetComponent<MeshFilter>()) gameObject()->AddComponent<MeshFilter>();
    if (!GetComponent<MeshRenderer>()) gameObject()->AddComponent<MeshRenderer>();
    // Build makes mesh_ even without skeleton data, so the filter gets a mesh that later builds
    // can fill.
    Build();
    GetComponent<MeshFilter>()->sharedMesh = mesh_;
}

void SkeletonView::OnEnable() { AnimationSystem::Add(AnimationSystem::Stage::Skeletons, this); }

void SkeletonView::OnDisable() { AnimationSystem::Remove(AnimationSystem::Stage::Skeletons, this); }

void SkeletonView::AnimationTick(float scaled, float unscaled) { Advance(unscaledTime ? unscaled : scaled); }

void SkeletonView::Advance(float dt) {
    // player() builds on demand and is null only without data; the pose is made along with it, so
    // *pose_ can be used below.
    if (!player()) return;
    if (followAnimator) {
        if (auto* animator = GetComponent<Animator>(); animator && animator->runtimeAnimatorController()) {
            FollowAnimator(*animator);
            RebuildMesh();
            return;
        }
    }
    player_->Update(dt * timeScale);
    player_->Apply(*pose_);
    RebuildMesh();
}

void SkeletonView::FollowAnimator(Animator& animator) {
    SkeletonPose& pose = *pose_;
    pose.SetToSetupPose();
    animator.ForEachPlayingState([&](const Animator::PlayingState& p) {
        const AnimatorState& st = *p.state;
        const std::string& name = !st.skeletonAnimation.empty() ? st.skeletonAnimation : !st.clipName.empty() ? st.clipName : st.name;
        const SkeletonClip* clip = data_->FindAnimation(name);
        // Written as a negated test so that a NaN weight is skipped too.
        if (!clip || !(p.weight > 0)) return;
        // A state without a clip has no wrap mode of its own: its skeleton animation loops.
        const bool loop = st.clip ? p.loop : true;
        float t = std::max(p.time, 0.f);
        // For a clip of 2 seconds at time 5, looping samples at 1 and not looping holds at 2.
        if (clip->duration > 0) t = loop ? std::fmod(t, clip->duration) : std::min(t, clip->duration);
        // Sampling starts from a copy of the layers blended so far, so values the clip leaves
        // untouched match the pose they are blended with.
        followBones_ = pose.bones();
        followSlots_ = pose.slots();
        SkeletonPlayer::Sample(*clip, t, followBones_, followSlots_);
        SkeletonPlayer::Blend(pose.bones(), pose.slots(), followBones_, followSlots_, std::min(p.weight, 1.f), pose.bones(),
                              pose.slots());
    });
    pose.UpdateWorldTransforms();
}

void SkeletonView::RebuildMesh() {
    if (!mesh_) return;
    Mesh& m = *mesh_;
    m.Clear();
    if (!pose_) return;
    const auto& slotData = data_->slots();
    const auto& slots = pose_->slots();
    const auto& bones = pose_->bones();
    for (size_t s = 0; s < slots.size(); ++s) {
        const SkeletonSlot& slot = slots[s];
        if (slot.region < 0) continue;
        const SkeletonSlotData& sd = slotData[s];
        const SkeletonRegion& region = sd.regions[static_cast<size_t>(slot.region)];
        const SkeletonBone& bone = bones[static_cast<size_t>(sd.bone)];
        const int base = static_cast<int>(m.vertices.size());
        for (int k = 0; k < 4; ++k) {
            const Vector2 p = bone.LocalToWorld(region.corners[k]);
            m.vertices.push_back({p.x, p.y, 0});
            m.uv.push_back(region.uvs[k]);
        }
        const std::shared_ptr<Texture2D>* texture = region.sprite ? &region.sprite->texture() : &kNoTexture;
        const Color c{color.r * slot.tint.r, color.g * slot.tint.g, color.b * slot.tint.b, color.a * slot.tint.a};
        for (int k = 0; k < 4; ++k) m.colors.push_back(c);
        const int start = static_cast<int>(m.triangles.size());
        // The third quad has base 8 and gets the indices 8, 9, 10 and 10, 11, 8.
        for (int k : {0, 1, 2, 2, 3, 0}) m.triangles.push_back(base + k);
        // Consecutive regions of one texture share a sub-mesh.
        if (!m.subMeshes.empty() && m.subMeshes.back().texture == *texture) {
            // Only neighbours merge, which keeps the slot order: textures A, A, B, A give three
            // sub-meshes of 12, 6 and 6 indices.
            m.subMeshes.back().indexCount += 6;
        } else {
            m.subMeshes.push_back({start, 6, *texture});
        }
    }
}

}  // namespace Engine
