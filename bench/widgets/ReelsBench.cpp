// What a slot board costs: building a 6 x 5 board with its creator, and one frame of a board
// whose 30 symbols all spin (a tween each), with a skeletal overlay playing on five winners and
// a win label in flight; each beside the engine's empty frame measured in the same run, and the
// build beside the plain copies of the same templates (the floor any build pays).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "WidgetBench.h"
#include "platform/anim/SkeletonData.h"
#include "platform/anim/SkeletonView.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"
#include "platform/engine/Runtime.h"
#include "platform/media/Sprite.h"
#include "platform/media/Texture2D.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichLabel.h"
#include "script/ScriptApi.h"
#include "widgets/CommonSlotReelCurveConfig.h"
#include "widgets/CommonSlotSymbol.h"
#include "widgets/CommonSlotSymbolList.h"
#include "widgets/FlyTool.h"
#include "widgets/SlotCommonCreator.h"
#include "widgets/Symbol.h"

using namespace Engine;
using namespace Tovela;
using namespace Tovela::Bench;

namespace {

struct Board {
    GameObject* root = nullptr;
    SlotCommonCreator* creator = nullptr;
};

// A board as a template would give it: creator and curves on the root, the reel parent, and
// the reel and symbol templates (icon, label, overlay anchor) inactive beside them.
Board MakeBoard(Transform* canvas, const std::shared_ptr<Sprite>& sprite) {
    Board b;
    b.root = Box("SlotBoard", canvas, {720, 600})->gameObject();
    b.root->SetActive(false);
    auto* reels = Box("Reels", b.root->transform(), {720, 600});
    auto* reel = Box("ReelTemplate", b.root->transform(), {120, 600})->gameObject();
    reel->SetActive(false);
    auto* cell = Box("SymbolTemplate", b.root->transform(), {120, 120})->gameObject();
    cell->SetActive(false);
    auto* icon = Box("Icon", cell->transform(), {96, 96})->gameObject()->AddComponent<Image>();
    icon->sprite = sprite;
    auto* label = Box("Label", cell->transform(), {120, 30})->gameObject()->AddComponent<RichLabel>();
    auto* rig = Box("Rig", cell->transform(), {120, 120})->gameObject();
    auto* symbol = cell->AddComponent<CommonSlotSymbol>();
    symbol->imagesConfig = {{"icon", icon}};
    symbol->txtsConfig = {{"label", label}};
    symbol->sceneObjectsConfig = {{"rig", rig}};
    b.creator = b.root->AddComponent<SlotCommonCreator>();
    b.creator->reelTemplate = reel->AddComponent<CommonSlotSymbolList>();
    b.creator->symbolTemplate = symbol;
    b.creator->ReelParent = reels;
    b.creator->reelCount = 6;
    b.creator->reelItemCount = 5;
    auto* curves = b.root->AddComponent<CommonSlotReelCurveConfig>();
    curves->curveConfig = {{"drop", AnimationCurve::EaseInOut(0, 0, 1, 1)}, {"land", AnimationCurve::Linear(0, 0, 1, 1)}};
    b.root->SetActive(true);
    return b;
}

// A skeleton of a few bones and slots with pictures, as a win overlay has.
std::shared_ptr<SkeletonData> WinSkeleton(const std::shared_ptr<Sprite>& sprite) {
    auto r = SkeletonData::FromJson(R"({"format": 1,
      "bones": [{"name": "root"}, {"name": "glow", "parent": "root"}, {"name": "ray", "parent": "glow", "position": [0, 40]},
                {"name": "coin", "parent": "root", "position": [0, -30]}],
      "slots": [{"name": "glow", "bone": "glow", "show": "on", "regions": {"on": {"sprite": "s", "size": [120, 120]}}},
                {"name": "ray", "bone": "ray", "show": "on", "regions": {"on": {"sprite": "s", "size": [20, 80]}}},
                {"name": "coin", "bone": "coin", "show": "on", "regions": {"on": {"sprite": "s", "size": [40, 40]}}}],
      "animations": [{"name": "win", "duration": 0.5, "channels": [
          {"bone": "glow", "property": "scale", "keys": [[0, 1, 1], [0.25, 1.25, 1.25], [0.5, 1, 1]]},
          {"bone": "ray", "property": "angle", "keys": [[0, 0], [0.5, 360]]},
          {"bone": "coin", "property": "position", "keys": [[0, 0, -30], [0.25, 0, -20], [0.5, 0, -30]]},
          {"slot": "glow", "property": "tint", "keys": [[0, 1, 1, 1, 1], [0.25, 1, 0.9, 0.5, 1], [0.5, 1, 1, 1, 1]]}]}]})",
                                    "win.skeleton.json", [&](const std::string&) { return sprite; });
    return r.ok() ? r.value() : nullptr;
}

}  // namespace

int main() {
    ScriptApi::RegisterAll();
    auto& rt = Runtime::Get();
    rt.UseSteppedClock(1.0 / 60.0);
    auto texture = Texture2D::Create(64, 64);
    auto sprite = Sprite::Create(texture, {0, 0, 64, 64}, {0.5f, 0.5f}, 100);
    auto* canvas = Box("Canvas", nullptr, {1080, 1920})->gameObject()->AddComponent<Canvas>();
    rt.Step();

    const double empty = FrameSeconds(600);

    // ---- building a 6 x 5 board ----
    constexpr int kBoards = 200;
    double build = 0, plain = 0;
    for (int i = 0; i < kBoards; ++i) {
        Board b = MakeBoard(canvas->transform(), sprite);
        auto t0 = Clock::now();
        (void)b.creator->Create();
        build += Since(t0);
        // The peer: the same 6 + 30 copies of the two templates, neither named, placed nor listed.
        Transform* reels = b.creator->ReelParent.Get();
        t0 = Clock::now();
        for (int r = 0; r < 6; ++r) {
            GameObject* reel = Object::Instantiate(b.creator->reelTemplate->gameObject(), reels);
            for (int c = 0; c < 5; ++c) Object::Instantiate(b.creator->symbolTemplate->gameObject(), reel->transform());
        }
        plain += Since(t0);
        Object::DestroyImmediate(b.root);
    }
    build /= kBoards;
    plain /= kBoards;

    // ---- one frame of a spinning board ----
    Board b = MakeBoard(canvas->transform(), sprite);
    (void)b.creator->Create();
    rt.Step();
    auto skeleton = WinSkeleton(sprite);
    std::vector<CommonSlotSymbolList*> reels;
    for (int r = 0; r < b.creator->ReelParent->childCount(); ++r)
        reels.push_back(b.creator->ReelParent->GetChild(r)->gameObject()->GetComponent<CommonSlotSymbolList>());
    int tweens = 0;
    for (size_t r = 0; r < reels.size(); ++r) {
        for (int c = 0; c < reels[r]->GetLength(); ++c) {
            Transform* t = reels[r]->GetItem(c).value()->transform();
            TweenShortcuts::DOLocalMoveY(t, -600, 0.4f)
                ->SetRelative(true)
                .SetEase(*b.root->GetComponent<CommonSlotReelCurveConfig>()->GetAnimationCurve("drop"))
                .SetDelay(0.04f * static_cast<float>(r) + 0.03f * static_cast<float>(c))
                .SetLoops(-1, LoopType::Yoyo);
            ++tweens;
        }
    }
    // Five winners on the middle row carry an overlay playing "win" on track 1.
    int overlays = 0;
    for (size_t r = 0; r < 5; ++r) {
        CommonSlotSymbol* cell = reels[r]->GetItem(2).value();
        auto* fx = Box("WinFx", cell->GetTransform("rig"), {120, 120})->gameObject();
        auto* view = fx->AddComponent<SkeletonView>();
        view->SetSkeletonData(skeleton);
        view->player()->SetAnimation(1, "win", true);
        ++overlays;
    }
    // The win label flies to the balance and back, forever.
    auto* label = Box("WinLabel", b.root->transform(), {200, 40})->gameObject();
    label->AddComponent<RichLabel>()->SetText("+50");
    auto* fly = label->AddComponent<FlyTool>();
    std::function<void()> again = [&] { fly->FlyPos({0, 0, 0}, {300, 800, 0}, 0.6f, again); };
    again();
    rt.Step();
    Transform* watched = reels[0]->GetItem(0).value()->transform();
    SkeletonView* watchedView = reels[0]->GetItem(2).value()->GetTransform("rig")->GetChild(0)->gameObject()->GetComponent<SkeletonView>();
    const float y0 = watched->localPosition().y;
    const double spinning = FrameSeconds(600);
    // What the measured frames did, so that a frame that skipped its work cannot pass for a fast one.
    const float y1 = watched->localPosition().y;
    const float trackTime = watchedView->player()->GetCurrent(1)->trackTime();
    const size_t vertices = watchedView->mesh() ? watchedView->mesh()->vertices.size() : 0;
    const double board = std::max(0.0, spinning - empty);
    const double budget = 1.0 / 60.0;

    std::printf("slot board: 6 reels x 5 symbols\n");
    std::printf("  engine empty frame           %10.2f us\n", empty * 1e6);
    std::printf("  build (SlotCommonCreator)    %10.2f us per board\n", build * 1e6);
    std::printf("  peer: 36 plain copies        %10.2f us (ratio %.2fx)\n", plain * 1e6, plain > 0 ? build / plain : 0.0);
    std::printf("  spinning board frame         %10.2f us (%d tweens, %d skeletal overlays, 1 flight)\n", spinning * 1e6,
                tweens + 1, overlays);
    std::printf("  board's share of the frame   %10.2f us = %.1fx the empty frame\n", board * 1e6,
                empty > 0 ? board / empty : 0.0);
    std::printf("  of a 60 fps frame            %10.2f %% (must stay well under 10 %%)\n", board / budget * 100);
    std::printf("  (check: a symbol moved from y=%.0f to y=%.0f, an overlay played %.1f s, its mesh has %zu vertices)\n", y0,
                y1, trackTime, vertices);
    rt.Reset();
    return 0;
}
