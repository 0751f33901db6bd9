// The scene component that shows a skeleton: it owns the skeleton's pose and animation state
// (SkeletonPlayer), and every frame (in the animation phase) moves the state on, poses the
// skeleton and rebuilds the mesh that the MeshRenderer beside it draws. The renderer's sorting
// order is how reels and layer helpers put the skeleton above or below other things.
//
// Driven two ways:
//   own state        scripts and widgets call `player()` (set, add, empty, clear), and
//                    `startingAnimation` plays on track 0 when the view wakes
//   followAnimator   an Animator on the same object chooses: each of its playing states names
//                    a skeleton animation (its skeletonAnimation, else its clip's name, else the
//                    state's name), shown at the state's time and blended in by the state's
//                    weight, layer after layer; the view's own tracks rest meanwhile
//
// `color` tints and fades the whole skeleton (alpha is its fourth channel); each vertex colour
// is the view colour times the slot tint.
#pragma once

#include <memory>
#include <string>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Mesh.h"
#include "platform/anim/Renderer.h"
#include "platform/anim/SkeletonData.h"
#include "platform/anim/SkeletonPlayer.h"
#include "platform/anim/SkeletonPose.h"
#include "platform/engine/Component.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

class Animator;

class SkeletonView : public Behaviour, public AnimationSystem::Client {
public:
    static void Reflect(TypeBuilder<SkeletonView>& b) {
        b.Property("skeletonData", &SkeletonView::skeletonData, &SkeletonView::SetSkeletonData)
            .Field("startingAnimation", &SkeletonView::startingAnimation)
            .Field("startingLoop", &SkeletonView::startingLoop)
            .Field("timeScale", &SkeletonView::timeScale)
            .Field("color", &SkeletonView::color)
            .Field("unscaledTime", &SkeletonView::unscaledTime)
            .Field("followAnimator", &SkeletonView::followAnimator);
    }

    std::string startingAnimation;
    bool startingLoop = true;
    float timeScale = 1;
    Color color = Color::white();
    bool unscaledTime = false;
    bool followAnimator = false;

    const std::shared_ptr<SkeletonData>& skeletonData() const { return data_; }
    // A new skeleton starts over: setup pose, no tracks.
    void SetSkeletonData(std::shared_ptr<SkeletonData> data);
    int animationCount() const { return data_ ? data_->animationCount() : 0; }

    float alpha() const { return color.a; }
    void SetAlpha(float a) { color.a = a; }

    // Null without skeleton data.
    SkeletonPlayer* player();
    SkeletonPose* pose();
    MeshRenderer* meshRenderer() const;
    // The mesh as last built, in this object's local space.
    const Mesh* mesh() const { return mesh_.get(); }

    // Moves the state on by `dt` seconds (times `timeScale`), poses and rebuilds the mesh; the
    // animation phase calls it with the frame time.
    void Advance(float dt);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void AnimationTick(float scaled, float unscaled) override;
    Object& animationObject() override { return *this; }

private:
    void Build();
    void FollowAnimator(Animator& animator);
    void RebuildMesh();

    std::shared_ptr<SkeletonData> data_;
    std::unique_ptr<SkeletonPose> pose_;
    std::unique_ptr<SkeletonPlayer> player_;
    std::shared_ptr<Mesh> mesh_;
    std::vector<SkeletonBone> followBones_;
    std::vector<SkeletonSlot> followSlots_;
    bool started_ = false;
};

}  // namespace Engine
