/*
 * Plays and clears the overlay's skeletal animation and sends its label flying, putting the label
 * back on arrival so that it can be used again. Awake must run before the label and fly tool are
 * used, as it looks both up.
 */
#include "widgets/SkelecionGraphicUtil.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Transform.h"

namespace Tovela {

void SkelecionGraphicUtil::EmptyTracks(Engine::SkeletonView& view) {
    Engine::SkeletonPlayer* player = view.player();
    if (!player) return;
    // The bound is inclusive: with 3 animations, tracks 0 to 3 are emptied. One animation is
    // enough for track 1, which PlayRigAnimation uses, to be covered.
    const int last = view.animationCount();
    for (int track = 0; track <= last; ++track) player->SetEmptyAnimation(track, 0);
}

void SkelecionGraphicUtil::Awake() {
    times = gameObject()->GetComponentInChildren<Engine::RichLabel>(true);
    flyTool = gameObject()->GetComponentInChildren<FlyTool>(true);
}

void SkelecionGraphicUtil::PlayRigAnimation(const std::string& name) {
    if (!skelecionGraphic) {
        Engine::Log::Warning("skelecionGraphic == null");
        return;
    }
    if (Engine::SkeletonPlayer* player = skelecionGraphic->player()) player->SetAnimation(1, name, true);
}

void SkelecionGraphicUtil::PauseRigAniamtion() {
    if (skelecionGraphic) EmptyTracks(*skelecionGraphic);
}

void SkelecionGraphicUtil::SetTimes(const std::string& content) {
    if (times) times->SetText(content);
}

void SkelecionGraphicUtil::FlyPos(Engine::Vector3 tarPos, float time, Callback oncomplate) {
    if (!flyTool) {
        Engine::Log::Error("SkelecionGraphicUtil '" + name() + "': FlyPos needs a FlyTool on or below the overlay; nothing flies");
        return;
    }
    // The arrival closure holds this handle and not `this`, and checks that the label still
    // exists.
    Engine::Ref<Engine::RichLabel> label = times;
    flyTool->FlyPos(flyTool->transform()->position(), tarPos, time, [label, oncomplate = std::move(oncomplate)] {
        if (Engine::RichLabel* l = label.Get()) {
            l->transform()->SetLocalPosition({0, 0, 0});
            l->SetText("");
        }
        // Called after the reset, so text the callback sets is not wiped.
        if (oncomplate) oncomplate();
    });
}

}  // namespace Tovela
