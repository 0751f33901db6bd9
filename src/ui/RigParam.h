// One animated piece's renderers, canvases and particle systems, so that their draw order,
// visibility, tint and fade change in one call. Every step skips the entries that are not set.
//
//   SetOrderinLayer(n)      skeleton at n, the normal effects at n - 2 (just beneath it)
//   SetOrderinLayerSame(n)  skeleton and normal effects at n
//   SetRigAlpha(...)        sets the skeleton's alpha, then tweens it to the target
#pragma once

#include <functional>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/anim/SkeletonView.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/TypeRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichLabel.h"
#include "platform/ui/Text.h"

namespace Tovela {

class RigParam : public Engine::Behaviour {
public:
    static void Reflect(Engine::TypeBuilder<RigParam>& b) {
        b.Field("animator", &RigParam::animator)
            .Field("SkeletonKinetic", &RigParam::SkeletonKinetic)
            .Field("particleSystems", &RigParam::particleSystems)
            .Field("canvasList", &RigParam::canvasList)
            .Field("images", &RigParam::images)
            .Field("topCanvasList", &RigParam::topCanvasList)
            .Field("particleSystemsHiger", &RigParam::particleSystemsHiger)
            .Field("animator2", &RigParam::animator2)
            .Field("texts", &RigParam::texts)
            .Field("richLabels", &RigParam::richLabels)
            .Field("buttons", &RigParam::buttons)
            .Field("objs", &RigParam::objs);
    }

    Engine::Ref<Engine::Animator> animator;
    Engine::Ref<Engine::SkeletonView> SkeletonKinetic;
    std::vector<Engine::Ref<Engine::ParticleSystem>> particleSystems;
    std::vector<Engine::Ref<Engine::Canvas>> canvasList;
    std::vector<Engine::Ref<Engine::Image>> images;
    std::vector<Engine::Ref<Engine::Canvas>> topCanvasList;
    std::vector<Engine::Ref<Engine::ParticleSystem>> particleSystemsHiger;
    Engine::Ref<Engine::Animator> animator2;
    std::vector<Engine::Ref<Engine::Text>> texts;
    std::vector<Engine::Ref<Engine::RichLabel>> richLabels;
    std::vector<Engine::Ref<Engine::Button>> buttons;
    std::vector<Engine::Ref<Engine::GameObject>> objs;

    void SetOrderinLayer(int order);
    void SetOrderinLayerSame(int order);
    void SetEffectLayer(int order);
    void SetEffectHigher(int order);
    void HideEffect();
    void ShowEffect();
    // Hides and shows again, which restarts the effects.
    void ReShowEffect();
    void HideHigherEffect();
    void ShowHigherEffect();
    void ReShowHigerEffect();
    void SetCanvasLayer(int order);
    void SetTopCanvas(int order);
    // With no skeleton nothing happens and the callback is not called.
    void SetRigAlpha(float value, float target, float time, int ease, std::function<void()> callback);
    void SetRigColorGray();
    void SetRigColorWhite();

private:
    void SkeletonOrder(int order);
    static void EffectsOrder(const std::vector<Engine::Ref<Engine::ParticleSystem>>& list, int order);
    static void EffectsActive(const std::vector<Engine::Ref<Engine::ParticleSystem>>& list, bool active);
    static void CanvasOrder(const std::vector<Engine::Ref<Engine::Canvas>>& list, int order);
};

}  // namespace Tovela
