/*
 * Passes a cell's animation, text and flight calls on to the helper component of its attached
 * overlay. The helper is looked up through `rig` on each call, so a newly attached overlay takes
 * over at once.
 */
#include "widgets/ZeusSymbol.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/Canvas.h"
#include "widgets/SkelecionGraphicUtil.h"
#include "widgets/ZeusReelCreator.h"

namespace Tovela {

void ZeusSymbol::AddChild(Engine::Transform* child) {
    if (!child) {
        Engine::Log::Error("ZeusSymbol '" + name() + "': AddChild needs an overlay; nothing is attached");
        return;
    }
    rig = child;
    child->SetParent(rigParent.Get(), true);
    // The local values are reset after SetParent because they are relative to the new parent.
    child->SetLocalPosition({0, 0, 0});
    child->SetLocalScale({1, 1, 1});
    child->SetLocalRotation(Engine::Quaternion::identity());
}

SkelecionGraphicUtil* ZeusSymbol::Overlay(const char* what) const {
    if (!rig) return nullptr;
    auto* util = rig->GetComponent<SkelecionGraphicUtil>();
    // A null `what` turns the warning off, which is how PlayRigAnimation stays quiet.
    if (!util && what)
        Engine::Log::Warning("ZeusSymbol '" + name() + "': the overlay '" + rig->name() + "' has no SkelecionGraphicUtil; " +
                             what + " does nothing");
    return util;
}

void ZeusSymbol::PlayRigAnimation(const std::string& animationName) {
    if (auto* util = Overlay(nullptr)) util->PlayRigAnimation(animationName);
}

void ZeusSymbol::PauseRigAniamtion() {
    if (auto* util = Overlay("PauseRigAniamtion")) util->PauseRigAniamtion();
}

void ZeusSymbol::SetTimes(const std::string& content) {
    if (auto* util = Overlay("SetTimes")) util->SetTimes(content);
}

void ZeusSymbol::FlyPos(Engine::Vector3 tarPos, float time, Callback oncomplate) {
    // Without an overlay that has the helper, `oncomplate` is dropped uncalled, so a caller must
    // not depend on it to continue.
    if (auto* util = Overlay("FlyPos")) util->FlyPos(tarPos, time, std::move(oncomplate));
}

void ZeusSymbol::SetOrder(int order) {
    if (!rig) return;
    // The search starts at the cell, not at `rig`, so a canvas outside the overlay can be the one
    // changed.
    if (auto* canvas = gameObject()->GetComponentInChildren<Engine::Canvas>(true)) {
        canvas->overrideSorting = true;
        canvas->sortingOrder = order;
    }
}

}  // namespace Tovela
