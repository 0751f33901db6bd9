/*
 * Drives a rig's draw order, visibility, tint and fade through a few shared helpers. The public
 * setters differ mainly in the list and the number they pass on, so a rule changed in a helper
 * changes for both the normal and the higher lists.
 */
#include "ui/RigParam.h"

#include "platform/tween/TweenShortcuts.h"

namespace Tovela {

using namespace Engine;

namespace {

float SkeletonAlpha(const SkeletonView& v) { return v.alpha(); }
void SetSkeletonAlpha(SkeletonView& v, const float& a) { v.SetAlpha(a); }

}  // namespace

void RigParam::SkeletonOrder(int order) {
    if (SkeletonView* v = SkeletonKinetic.Get())
        if (MeshRenderer* r = v->meshRenderer()) r->sortingOrder = order;
}

void RigParam::EffectsOrder(const std::vector<Ref<ParticleSystem>>& list, int order) {
    for (auto& p : list)
        if (p)
            if (ParticleSystemRenderer* r = p->particleRenderer()) r->sortingOrder = order;
}

void RigParam::EffectsActive(const std::vector<Ref<ParticleSystem>>& list, bool active) {
    for (auto& p : list)
        if (p) p->gameObject()->SetActive(active);
}

void RigParam::CanvasOrder(const std::vector<Ref<Canvas>>& list, int order) {
    for (auto& c : list)
        if (c) c->sortingOrder = order;
}

void RigParam::SetOrderinLayer(int order) {
    SkeletonOrder(order);
    // At order 10 the skeleton draws at 10 and the effects at 8, which leaves 9 free between them.
    // The higher effects and the canvases keep their own orders.
    EffectsOrder(particleSystems, order - 2);
}

void RigParam::SetOrderinLayerSame(int order) {
    SkeletonOrder(order);
    EffectsOrder(particleSystems, order);
}

void RigParam::SetEffectLayer(int order) { EffectsOrder(particleSystems, order); }
void RigParam::SetEffectHigher(int order) { EffectsOrder(particleSystemsHiger, order); }
void RigParam::HideEffect() { EffectsActive(particleSystems, false); }
void RigParam::ShowEffect() { EffectsActive(particleSystems, true); }

void RigParam::ReShowEffect() {
    // The order matters: hiding last would leave the effects off. Effects that were hidden before
    // the call end up shown too.
    HideEffect();
    ShowEffect();
}

void RigParam::HideHigherEffect() { EffectsActive(particleSystemsHiger, false); }
void RigParam::ShowHigherEffect() { EffectsActive(particleSystemsHiger, true); }

void RigParam::ReShowHigerEffect() {
    HideHigherEffect();
    ShowHigherEffect();
}

void RigParam::SetCanvasLayer(int order) { CanvasOrder(canvasList, order); }
void RigParam::SetTopCanvas(int order) { CanvasOrder(topCanvasList, order); }

void RigParam::SetRigAlpha(float value, float target, float time, int ease, std::function<void()> callback) {
    // An empty callback becomes one that does nothing, so the tween is handed something it can
    // call.
    if (!callback) callback = [] {};
    SkeletonView* v = SkeletonKinetic.Get();
    if (!v) return;
    // Set before the tween is created, so the fade runs from `value` and not from the alpha an
    // earlier call left.
    v->SetAlpha(value);
    auto t = TweenShortcuts::Property<SkeletonView, float>(v, &SkeletonAlpha, &SetSkeletonAlpha, target, time);
    // `ease` is the number of an Ease value, passed as an int by the caller.
    t->SetEase(static_cast<Ease>(ease));
    t->OnComplete(std::move(callback));
}

void RigParam::SetRigColorGray() {
    // Replaces the whole colour, its alpha component included, so a tint set before is lost.
    // SetRigColorWhite puts full white back.
    if (SkeletonView* v = SkeletonKinetic.Get()) v->color = Color(0.5f, 0.5f, 0.5f, 1);
}

void RigParam::SetRigColorWhite() {
    if (SkeletonView* v = SkeletonKinetic.Get()) v->color = Color::white();
}

}  // namespace Tovela
