// Draw order, fades and paced reveals.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/engine/Log.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/anim/SkeletonView.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/EngineTestFixture.h"
#include "ui/ABaseLoopView.h"
#include "ui/AnimatorEvent.h"
#include "ui/ChangeImageColor.h"
#include "ui/PokerGroupItem.h"
#include "ui/RigParam.h"
#include "ui/SoundWaveEffect.h"
#include "ui/UiTypes.h"

using namespace Engine;
using Tovela::RigParam;

namespace {

// Shares the builder of a rig piece and a reader of its draw orders; the tests that need no rig
// build their own objects. The clock runs at 60 frames a second, so waits are given as frame
// counts: Frames(6) is 0.1 s.
class DisplayHelpersTest : public Tovela::Test::EngineTest {
protected:
    // A piece with a skeleton, two normal effects, one higher effect and two canvases.
    RigParam* Piece() {
        // Each effect and canvas gets its own child object, so switching an effect's object off
        // leaves the skeleton and the rest of the piece active.
        auto* go = GameObject::Create("piece");
        auto* rig = go->AddComponent<RigParam>();
        rig->SkeletonKinetic = GameObject::Create("skeleton", go->transform())->AddComponent<SkeletonView>();
        for (int i = 0; i < 2; ++i)
            rig->particleSystems.emplace_back(GameObject::Create("fx", go->transform())->AddComponent<ParticleSystem>());
        rig->particleSystemsHiger.emplace_back(GameObject::Create("fxHigh", go->transform())->AddComponent<ParticleSystem>());
        rig->canvasList.emplace_back(GameObject::Create("c", go->transform())->AddComponent<Canvas>());
        rig->topCanvasList.emplace_back(GameObject::Create("top", go->transform())->AddComponent<Canvas>());
        rig->particleSystems.emplace_back(nullptr);  // an entry left unset is skipped
        return rig;
    }
    // Gives the skeleton's order first, then the normal effects in list order. The unset entry is
    // left out, so a piece yields three numbers; the higher effect and the canvases are not
    // included and must be checked separately.
    static std::vector<int> Orders(RigParam* rig) {
        std::vector<int> o{rig->SkeletonKinetic->meshRenderer()->sortingOrder};
        for (auto& p : rig->particleSystems)
            if (p) o.push_back(p->particleRenderer()->sortingOrder);
        return o;
    }
};

}  // namespace

TEST_F(DisplayHelpersTest, OrdersPutTheEffectsJustBelowOrBesideTheSkeleton) {
    RigParam* rig = Piece();
    // With the skeleton at 10 the normal effects land on 10 - 2 = 8, behind it. The Same variant
    // below gives them the skeleton's own number.
    rig->SetOrderinLayer(10);
    EXPECT_EQ(Orders(rig), (std::vector<int>{10, 8, 8}));
    rig->SetOrderinLayerSame(10);
    EXPECT_EQ(Orders(rig), (std::vector<int>{10, 10, 10}));
    // These setters work on separate groups: the skeleton keeps its 10 from the previous call
    // while the normal effects drop to 3, and the higher effect and both canvases take their own
    // values.
    rig->SetEffectLayer(3);
    rig->SetEffectHigher(20);
    rig->SetCanvasLayer(5);
    rig->SetTopCanvas(50);
    EXPECT_EQ(Orders(rig), (std::vector<int>{10, 3, 3}));
    EXPECT_EQ(rig->particleSystemsHiger[0]->particleRenderer()->sortingOrder, 20);
    EXPECT_EQ(rig->canvasList[0]->sortingOrder, 5);
    EXPECT_EQ(rig->topCanvasList[0]->sortingOrder, 50);

    // Hiding switches off the normal effects' objects and leaves the higher one active, which is
    // why the two groups have separate calls to show them again.
    rig->HideEffect();
    EXPECT_FALSE(rig->particleSystems[0]->gameObject()->activeSelf());
    EXPECT_TRUE(rig->particleSystemsHiger[0]->gameObject()->activeSelf());
    rig->ReShowHigerEffect();
    rig->ReShowEffect();
    EXPECT_TRUE(rig->particleSystems[1]->gameObject()->activeSelf());
    rig->SetRigColorGray();
    EXPECT_EQ(rig->SkeletonKinetic->color, Color(0.5f, 0.5f, 0.5f, 1));
    rig->SetRigColorWhite();
    EXPECT_EQ(rig->SkeletonKinetic->color, Color::white());
}

TEST_F(DisplayHelpersTest, TheRigFadesLinearlyAndCallsBackAtTheEnd) {
    RigParam* rig = Piece();
    int done = 0;
    // Fades from 1 to 0 over 0.5 s. Sampled each 0.1 s, alpha reads 0.8, 0.6, 0.4, 0.2 and then 0.
    // The sixth sample runs past the end, so the count of 1 also shows that the callback does not
    // repeat.
    rig->SetRigAlpha(1, 0, 0.5f, 1, [&] { ++done; });
    std::vector<float> alphas;
    for (int i = 0; i < 6; ++i) {
        Frames(6);  // 0.1 s
        alphas.push_back(rig->SkeletonKinetic->alpha());
    }
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(alphas[static_cast<size_t>(i)], 1 - 0.2f * static_cast<float>(i + 1), 1e-4f);
    EXPECT_FLOAT_EQ(alphas[4], 0);
    EXPECT_EQ(done, 1);

    // A missing callback is harmless; with no skeleton nothing happens at all.
    rig->SetRigAlpha(0.3f, 1, 0.1f, 1, nullptr);
    // The start value is applied inside the call itself, before a frame has passed.
    EXPECT_FLOAT_EQ(rig->SkeletonKinetic->alpha(), 0.3f);
    Frames(10);
    EXPECT_FLOAT_EQ(rig->SkeletonKinetic->alpha(), 1);
    rig->SkeletonKinetic = nullptr;
    // Without a skeleton the callback is dropped too: done stays at 1 from the first fade. A
    // caller that waits for the callback would wait forever here.
    rig->SetRigAlpha(1, 0, 0.1f, 1, [&] { ++done; });
    Frames(10);
    EXPECT_EQ(done, 1);
}

TEST_F(DisplayHelpersTest, TheLoopViewRevealsAtTheCurvesPace) {
    auto* view = RectTransform::Create("list")->gameObject()->AddComponent<ABaseLoopView>();
    EXPECT_TRUE(view->CheckIndexCanShow(100));  // off: everything shows
    view->enableIntervalDisplay = true;
    // Resetting puts the last shown index before 0, so even the first item is held back, and sets
    // the pace to 0.05 s an item.
    view->ResetDisplayInterval();
    EXPECT_FLOAT_EQ(view->displayOnePerTime, 0.05f);
    EXPECT_FALSE(view->CheckIndexCanShow(0));
    // One reveal per frame at most; at 60 frames a second, 0.05 s is every third frame.
    std::vector<int> shownAt;
    for (int frame = 1; frame <= 12; ++frame) {
        Frames(1);
        int before = view->GetLastDisplayIndex();
        view->UpdateDisplayInterval();
        if (view->GetLastDisplayIndex() != before) shownAt.push_back(frame);
    }
    // Four reveals starting from -1 leave the last shown index at 3, hence 3 can show and 4
    // cannot.
    EXPECT_EQ(shownAt, (std::vector<int>{3, 6, 9, 12}));
    EXPECT_TRUE(view->CheckIndexCanShow(3));
    EXPECT_FALSE(view->CheckIndexCanShow(4));
    // Later the curve speeds up to every frame.
    for (int i = 0; i < 150; ++i) view->UpdateDisplayInterval();
    // The 150 calls above run without a frame between them, so the curve advances by calls to the
    // update and not by frames stepped. The pace is now near 0.01 s, shorter than a frame of about
    // 0.0167 s, yet one call still reveals a single item.
    int before = view->GetLastDisplayIndex();
    view->UpdateDisplayInterval();
    EXPECT_EQ(view->GetLastDisplayIndex(), before + 1);
    EXPECT_NEAR(view->displayOnePerTime, 0.01f, 1e-4f);

    // A pace of zero means no waiting: the index jumps to INT_MAX, so any index passes the check
    // from then on.
    view->displayOnePerTime = 0;
    view->UpdateDisplayInterval();
    EXPECT_EQ(view->GetLastDisplayIndex(), INT_MAX);
    EXPECT_TRUE(view->CheckIndexCanShow(100000));
}

TEST_F(DisplayHelpersTest, TheLoopViewSizesItselfFromItsCount) {
    auto* rt = RectTransform::Create("list");
    auto* view = rt->gameObject()->AddComponent<ABaseLoopView>();
    // The rectangle serves as four insets read from its edges. A width of 0 still gives a right
    // inset of 10, because x-max is x plus width.
    view->padding = Rect(10, 10, 0, 0);  // x-min 10, x-max 10, y-min 10, y-max 10
    view->childSize = {0, 100};
    view->CalculateSize(5);
    EXPECT_EQ(rt->rect().size(), Vector2(100, 100));  // not asked to
    view->ControlSelfSize = true;
    view->CalculateSize(5);
    // Width is 0 + 10 + 10 = 20, and height is 5 children of 100 plus 10 + 10 = 520.
    EXPECT_EQ(rt->rect().size(), Vector2(20, 520));
}

TEST_F(DisplayHelpersTest, TheSoundWaveBeatsEveryFifthOfASecondUntilStopped) {
    // A fixed seed makes the random bar heights the same on each run, so the comparisons between
    // beats cannot fail by chance.
    Random::InitState(7);
    auto* rt = RectTransform::Create("wave");
    for (int i = 0; i < 5; ++i) RectTransform::Create("bar", rt)->SetSizeDelta({21, 10});
    auto* wave = rt->gameObject()->AddComponent<SoundWaveEffect>();
    auto bar = [&](int i) { return dynamic_cast<RectTransform*>(rt->GetChild(i))->sizeDelta(); };
    wave->PlayEffect();
    Frames(1);  // the first beat at once
    const Vector2 early = bar(0);
    EXPECT_GT(early.y, 10);
    // Together with the frame above this makes 13 frames, just past the 0.2 s (12 frames) at which
    // the second beat begins.
    Frames(12);  // the second beat has started: the bars move on
    EXPECT_NE(bar(0), early);

    // Stopped after a beat, the bars settle on whole heights within the range.
    wave->PlayEffect();  // a second start is stopped with the first
    wave->StopEffect();
    EXPECT_FALSE(wave->IsInvoking());
    // Stopping cancels further beats but lets the bars finish the move they are in; 24 frames (0.4
    // s) leave time for that before the heights are read.
    Frames(24);
    for (int i = 0; i < 5; ++i) {
        Vector2 s = bar(i);
        EXPECT_FLOAT_EQ(s.x, 21);
        EXPECT_GE(s.y, 23);
        EXPECT_LE(s.y, 89);
        EXPECT_FLOAT_EQ(s.y, static_cast<float>(static_cast<int>(s.y)));
    }
    const Vector2 settled = bar(0);
    // Half a second covers more than two beats, so a beat left over from either start would show
    // up as a changed bar.
    Frames(30);
    EXPECT_EQ(bar(0), settled);
}

TEST_F(DisplayHelpersTest, AnimationEventsReachTheScriptCallback) {
    // The event names its target by the string "Event", so the helper types are registered before
    // one is sent.
    Tovela::RegisterUiHelperTypes();
    auto* go = GameObject::Create("anim");
    auto* relay = go->AddComponent<Tovela::AnimatorEvent>();
    std::vector<std::string> names;
    AnimationEvent e;
    e.functionName = "Event";
    e.stringParameter = "hit";
    // The result tells whether a receiver was found, not whether a script callback ran, so it is
    // true even with OnEvent unset.
    EXPECT_TRUE(AnimationEvents::Send(*go, e));  // no callback yet: nothing called, no fault
    relay->OnEvent = [&](std::string n) { names.push_back(n); };
    AnimationEvents::Send(*go, e);
    EXPECT_EQ(names, (std::vector<std::string>{"hit"}));

    // The way content sends them: a clip's event keys, played by the object's animator.
    names.clear();
    auto clip = AnimationClip::FromJson(R"({"format": 1, "length": 1,
        "events": [{"time": 0.25, "function": "Event", "string": "spin"}, {"time": 0.75, "function": "Event", "string": "stop"}]})",
                                        "reels.anim.json");
    ASSERT_TRUE(clip.ok()) << clip.error();
    clip.value()->SetName("reels");
    // The resolver ignores the name it is asked for and returns the single clip made above.
    auto controller = RuntimeAnimatorController::FromJson(
        R"({"format": 1, "layers": [{"name": "Base", "states": [{"name": "reels", "clip": "reels"}]}]})", "c.controller.json",
        [&](const std::string&) { return clip.value(); });
    ASSERT_TRUE(controller.ok()) << controller.error();
    // Capturing starts before the animator is added, so a complaint about an event without a
    // receiver would be caught from the first frame on.
    Log::Capture capture;
    go->AddComponent<Animator>()->SetRuntimeAnimatorController(controller.value());
    // 30 frames reach 0.5 s, past the key at 0.25 s but short of the one at 0.75 s; the next 30
    // pass that one as well.
    Frames(30);
    EXPECT_EQ(names, (std::vector<std::string>{"spin"}));
    Frames(30);
    EXPECT_EQ(names, (std::vector<std::string>{"spin", "stop"}));
    EXPECT_FALSE(capture->Contains("which no component of"));
}

TEST_F(DisplayHelpersTest, ImagesTintAndResetAndGroupsKnowTheirId) {
    auto* tint = GameObject::Create("tint")->AddComponent<ChangeImageColor>();
    auto* a = RectTransform::Create("a")->gameObject()->AddComponent<Image>();
    // The unset entry checks that tinting and resetting skip missing images.
    tint->images = {a, nullptr};
    tint->target = Color(1, 0, 0, 1);
    tint->ChangeColor();
    EXPECT_EQ(a->color, Color(1, 0, 0, 1));
    tint->Reset();
    EXPECT_EQ(a->color, Color::white());

    auto* go = GameObject::Create("cards");
    // The id is that of the game object, not of the component.
    EXPECT_EQ(go->AddComponent<Tovela::PokerGroupItem>()->GetID(), go->GetInstanceID());
}
