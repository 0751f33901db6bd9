// The ripple effect's droplets, profile texture and shader inputs; the click trigger; the blink
// cycle with both ends; the particle group's orders and restarts.
#include <cmath>
#include <vector>

#include "BoardsFixture.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/anim/RuntimeAnimatorController.h"
#include "platform/engine/Log.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Input.h"
#include "widgets/ClickEmit.h"
#include "widgets/EffectLayer.h"
#include "widgets/PlayBlink.h"
#include "widgets/RippleEffect.h"

using namespace Engine;

namespace Tovela {
namespace {

class EffectsTest : public Test::LoggedBoardsTest {
protected:
    // A ripple effect on a camera of aspect 2, set up by its first frame.
    RippleEffect* Ripple(bool withCamera = true) {
        auto* go = GameObject::Create("Main Camera");
        auto* camera = go->AddComponent<Camera>();
        camera->SetAspect(2);
        auto* ripple = go->AddComponent<RippleEffect>();
        // Left unset on request even though the object has a Camera, so a test can see the effect
        // without a reference.
        if (withCamera) ripple->c = camera;
        ripple->shader = Shader::Find("Tovela/Ripple");
        // The droplets and the material are made in the first frame; before it Emit has nothing to
        // write to.
        Frames(1);
        return ripple;
    }
};

TEST_F(EffectsTest, RippleDropletsTakeTurnsAndAgeWithTheFrames) {
    RippleEffect* ripple = Ripple();
    ASSERT_EQ(ripple->droplets.size(), 3u);
    for (auto& d : ripple->droplets) EXPECT_GE(d.time, 1000) << "resting";
    const Vector2 points[] = {{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.6f}, {0.7f, 0.8f}};
    for (const Vector2& p : points) {
        ripple->Emit(p.x, p.y);
        // Six frames are 0.1 s, which spaces the emissions so that each droplet ends with a
        // different age.
        Frames(6);
    }
    EXPECT_EQ(ripple->dropCount, 4);
    // The fourth took droplet 0 again; 1 and 2 kept ageing from their own emissions.
    EXPECT_EQ(ripple->droplets[0].position, (Vector2{0.7f, 0.8f}));
    // Every emission is followed by 6 frames. Droplet 0 was taken again by the last one and is 6
    // frames old (0.1 s), droplet 1 is 18 frames old (0.3 s) and droplet 2 is 12 frames old (0.2
    // s).
    EXPECT_NEAR(ripple->droplets[0].time, 0.1f, 1e-4f);
    EXPECT_NEAR(ripple->droplets[1].time, 0.3f, 1e-4f);
    EXPECT_NEAR(ripple->droplets[2].time, 0.2f, 1e-4f);
    EXPECT_EQ(ripple->droplets[2].position, (Vector2{0.5f, 0.6f}));
}

TEST_F(EffectsTest, TheShaderGetsEveryParameterByNameAndPacking) {
    RippleEffect* ripple = Ripple();
    ripple->seaLevel = 0.25f;
    ripple->reflectionColor = {0.2f, 0.3f, 0.4f, 1};
    ripple->refractionStrength = 0.6f;
    ripple->reflectionStrength = 0.9f;
    ripple->waveSpeed = 2;
    ripple->Emit(0.25f, 0.75f);
    Frames(1);
    const Material& m = *ripple->material;
    EXPECT_EQ(m.shader()->name(), "Tovela/Ripple");
    EXPECT_TRUE(HasHideFlag(m.hideFlags, HideFlags::DontSave));
    // The x is stretched by the camera's aspect, 0.25 * 2 = 0.5, while y stays as given; z is the
    // age after one frame.
    EXPECT_EQ(m.GetVector("_Drop1"), (Vector4{0.5f, 0.75f, 1.f / 60, 0}));
    EXPECT_EQ(m.GetVector("_Drop2").z, ripple->droplets[1].time);
    // The third droplet was never emitted, so it still carries its large resting time.
    EXPECT_GE(m.GetVector("_Drop3").z, 1000);
    EXPECT_FLOAT_EQ(m.GetFloat("_SeaLevel"), 0.25f);
    EXPECT_EQ(m.GetColor("_Reflection"), (Color{0.2f, 0.3f, 0.4f, 1}));
    // The first component is the aspect, 2 for this camera; the test without a camera checks the
    // same place against the screen.
    EXPECT_EQ(m.GetVector("_Params1"), (Vector4{2, 1, 0.5f, 0}));
    // The last two components are the refraction strength and then the reflection strength, set to
    // different values so that a swap would show.
    EXPECT_EQ(m.GetVector("_Params2"), (Vector4{1, 0.5f, 0.6f, 0.9f}));
    EXPECT_EQ(m.GetTexture("_GradTex"), ripple->gradTexture);

    ripple->SetSeaLevel(-0.5f);
    EXPECT_FLOAT_EQ(m.GetFloat("_SeaLevel"), 0.25f) << "on the next tick";
    Frames(1);
    EXPECT_FLOAT_EQ(m.GetFloat("_SeaLevel"), -0.5f);

    // The image hook: one pass from the camera image to the destination.
    auto source = Texture2D::Create(4, 2, TextureFormat::RGBA32, false);
    // A single red pixel in the far corner of a 4 by 2 image. Finding it at the same place in a
    // destination that began as 1 by 1 shows that the destination took the source's size and that
    // the image wasn't flipped or scaled.
    source->SetPixel(3, 1, Color{1, 0, 0, 1});
    auto destination = Texture2D::Create(1, 1);
    ripple->OnRenderImage(source, destination);
    EXPECT_EQ(destination->width(), 4);
    EXPECT_EQ(destination->GetPixel(3, 1), (Color{1, 0, 0, 1}));
}

TEST_F(EffectsTest, TheProfileTextureSamplesTheWaveformInto2048AlphaPixels) {
    RippleEffect* ripple = Ripple();
    const Texture2D& t = *ripple->gradTexture;
    EXPECT_EQ(t.width(), 2048);
    EXPECT_EQ(t.height(), 1);
    EXPECT_EQ(t.format(), TextureFormat::Alpha8);
    EXPECT_FALSE(t.mipChain());
    EXPECT_EQ(t.wrapMode, TextureWrapMode::Clamp);
    EXPECT_EQ(t.filterMode, FilterMode::Bilinear);
    EXPECT_GE(t.applyCount(), 1);
    struct Sample {
        int pixel;
        float value;
    };
    // t = i / 2048: 0 → 0.5, 102 → just before the crest at 0.05, 307 → the trough at 0.15,
    // 2047 → past the last key, held at 0.5.
    for (Sample s : {Sample{0, 0.5f}, Sample{102, 1.0f}, Sample{307, 0.1f}, Sample{512, 0.8f}, Sample{2047, 0.5f}}) {
        // An 8-bit alpha is off by up to half a step of 1/255. The wider margin also covers listed
        // values that belong to a nearby key: pixel 102 samples 102 / 2048 = 0.0498, just short of
        // the crest at 0.05.
        EXPECT_NEAR(t.GetPixel(s.pixel, 0).a, s.value, 1.5f / 255) << s.pixel;
        // Here the curve is read at the very point the pixel samples, so the margin is just the
        // rounding and a little float error.
        EXPECT_NEAR(t.GetPixel(s.pixel, 0).a, ripple->waveform.Evaluate(s.pixel / 2048.f), 0.5f / 255 + 1e-6f) << s.pixel;
    }
}

TEST_F(EffectsTest, WithoutACameraTheSetUpSaysSoAndTheScreenGivesTheAspect) {
    RippleEffect* early = GameObject::Create("Early")->AddComponent<RippleEffect>();
    early->Emit(0.5f, 0.5f);
    EXPECT_TRUE(log->Contains("RippleEffect: Emit(0.500000, 0.500000) before the effect's first frame has no droplet to go to; "
                              "it is dropped"));
    // Destroyed before it gets a frame. It has no camera either, so its set-up would log the same
    // error and spoil the count of one below.
    Object::DestroyImmediate(early->gameObject());

    RippleEffect* ripple = Ripple(false);
    EXPECT_EQ(log->Count("error  it is null"), 1u);
    const float aspect = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    EXPECT_FLOAT_EQ(ripple->material->GetVector("_Params1").x, aspect);
    Frames(3);
    EXPECT_EQ(log->Count("error  it is null"), 1u) << "once, at set-up";
}

TEST_F(EffectsTest, AClickEmitsADropletAtItsPointOnEveryPress) {
    RippleEffect* ripple = Ripple();
    auto* click = GameObject::Create("Trigger")->AddComponent<ClickEmit>();
    click->ripple = ripple;
    click->x = 0.4f;
    click->y = 0.6f;
    Frames(1);
    for (int press = 0; press < 2; ++press) {
        // A frame runs after the press and another after the release, so the second round counts
        // as a new press and not as a button still held.
        Input::InjectMouseDown(0);
        Frames(1);
        Input::InjectMouseUp(0);
        Frames(1);
    }
    EXPECT_EQ(log->Count("press mouse ."), 2u);
    EXPECT_EQ(ripple->dropCount, 2);
    EXPECT_EQ(ripple->droplets[1].position, (Vector2{0.4f, 0.6f}));
}

// The times (in 0.4 s steps after the first one) at which a blinking object is hidden and shown.
struct BlinkCase {
    int blinkCount;
    bool endShow;
    // Step numbers counted from the first step: 1 is 0.4 s after it, 2 is 0.8 s after it.
    std::vector<int> hides, shows;
    bool endsVisible;
};

// With a count of 3, ending hidden gives hides at steps 1, 3 and 5. Ending shown gives only 1 and
// 3, because the third hide is never seen. The same rule leaves a count of 1 ending shown with no
// visible change.
TEST_F(EffectsTest, ABlinkHidesTheSetNumberOfTimesAndEndsAsAsked) {
    const BlinkCase cases[] = {
        {3, true, {1, 3}, {2, 4}, true},
        {3, false, {1, 3, 5}, {2, 4}, false},
        {1, true, {}, {}, true},  // never drawn hidden
        {1, false, {1}, {}, false},
        {2, true, {1}, {2}, true},
    };
    for (const BlinkCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.blinkCount << (c.endShow ? " ending shown" : " ending hidden"));
        auto* blink = GameObject::Create("Blink")->AddComponent<PlayBlink>();
        blink->blinkCount = c.blinkCount;
        blink->endShow = c.endShow;
        // Play has to switch the object on by itself, so it starts switched off.
        blink->gameObject()->SetActive(false);
        blink->Play();
        EXPECT_TRUE(blink->gameObject()->activeSelf());
        EXPECT_EQ(blink->transform()->localScale(), Vector3::one());
        const float start = Time::time();
        std::vector<int> hides, shows;
        bool visible = true;
        // Four seconds; the longest case has its last change at step 5, about 2 s in, so the rest
        // of the time shows that nothing more happens.
        for (int frame = 0; frame < 60 * 4; ++frame) {
            Frames(1);
            const bool now = blink->transform()->localScale() == Vector3::one();
            // Records changes only, and looks once a frame, so a hide undone within the same frame
            // leaves no entry.
            if (now == visible) continue;
            // The first step runs at the next frame; each one after it 0.4 s later.
            const float steps = (Time::time() - start - 1.f / 60) / 0.4f;
            const int step = static_cast<int>(std::lround(steps));
            // Allows one and a half frames of delay, 1.5 / 60 / 0.4 = 0.0625 of a step, so a
            // change must fall close to a whole step.
            EXPECT_NEAR(steps, step, 1.5f / 60 / 0.4f);
            (now ? shows : hides).push_back(step);
            visible = now;
        }
        EXPECT_EQ(hides, c.hides);
        EXPECT_EQ(shows, c.shows);
        EXPECT_EQ(visible, c.endsVisible);
        EXPECT_FALSE(blink->IsInvoking()) << "the cycle stopped";
        // The count reaches the set number even where the last hide was never visible.
        EXPECT_EQ(blink->curBlickCount, c.blinkCount);
        Object::DestroyImmediate(blink->gameObject());
    }
}

TEST_F(EffectsTest, PlayRestartsABlinkAndDisablingHidesIt) {
    auto* blink = GameObject::Create("Blink")->AddComponent<PlayBlink>();
    Frames(1);
    blink->Play();
    // Thirty frames are 0.5 s: past the first hide at 1/60 + 0.4 = 0.417 s and before the next
    // step at 0.817 s.
    Frames(30);  // hidden after the first 0.4 s
    ASSERT_EQ(blink->transform()->localScale(), Vector3::zero());
    ASSERT_EQ(blink->curBlickCount, 1);
    blink->Play();
    EXPECT_EQ(blink->transform()->localScale(), Vector3::one());
    EXPECT_EQ(blink->curBlickCount, 0);
    EXPECT_TRUE(blink->one);
    // Only 0.333 s after the restart, too early for the new cycle's first hide. The old cycle's
    // next step would have come at 0.817 s, and this window ends at 0.833 s, so a schedule that
    // had survived Play would show here.
    Frames(20);
    EXPECT_EQ(blink->transform()->localScale(), Vector3::one()) << "the cycle began again";
    // Now 0.5 s after the restart, past the new first hide at 0.417 s.
    Frames(10);
    EXPECT_EQ(blink->transform()->localScale(), Vector3::zero());

    // Play first makes the object visible, so the zero scale afterwards comes from disabling it.
    blink->Play();
    blink->SetEnabled(false);
    EXPECT_EQ(blink->transform()->localScale(), Vector3::zero());
    EXPECT_FALSE(blink->IsInvoking());
}

TEST_F(EffectsTest, PlayStartsTheAnimatorsShowStateFromTheBeginning) {
    // The default state is idle, so the animator can be in show only because Play sent it there.
    auto controller = RuntimeAnimatorController::FromJson(
        R"({"format": 1, "layers": [{"name": "Base", "defaultState": "idle",
            "states": [{"name": "idle"}, {"name": "show"}]}]})",
        "Blink.controller.json", nullptr);
    ASSERT_TRUE(controller) << controller.error();
    auto* go = GameObject::Create("Flash");
    auto* animator = go->AddComponent<Animator>();
    animator->SetRuntimeAnimatorController(controller.value());
    auto* blink = go->AddComponent<PlayBlink>();
    // Played before its first frame: the animator is found all the same.
    blink->Play();
    EXPECT_EQ(blink->animator.Get(), animator);
    Frames(2);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("show"));
}

TEST_F(EffectsTest, AnEffectLayerOrdersAndRestartsItsParticleSystems) {
    auto* layer = GameObject::Create("Effects")->AddComponent<EffectLayer>();
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 3; ++i) {
        auto* ps = GameObject::Create("Sparks" + std::to_string(i), layer->transform())->AddComponent<ParticleSystem>();
        systems.push_back(ps);
        layer->particleSystems.emplace_back(ps);
    }
    Frames(1);
    struct Case {
        int order;
        bool recursion;
        std::vector<int> orders;
    };
    // With recursion on, entry i gets the order plus i: -3 gives -3, -2, -1. With it off, all
    // entries share the order.
    for (const Case& c : {Case{10, true, {10, 11, 12}}, Case{10, false, {10, 10, 10}}, Case{-3, true, {-3, -2, -1}}}) {
        layer->SetOrderinLayer(c.order, c.recursion);
        std::vector<int> got;
        for (auto* ps : systems) got.push_back(ps->particleRenderer()->sortingOrder);
        EXPECT_EQ(got, c.orders);
    }

    // One second lets particles appear; without them the check for a cleared system would pass for
    // nothing.
    Frames(60);
    ASSERT_GT(systems[1]->particleCount(), 0);
    // The systems are already playing, so this must restart them from time 0 and not leave them
    // running.
    layer->Play(true);
    for (auto* ps : systems) {
        EXPECT_TRUE(ps->isPlaying());
        EXPECT_EQ(ps->time(), 0);
        EXPECT_EQ(ps->particleCount(), 0) << "cleared";
    }
    Frames(60);
    // Without recursion only the first entry plays. The others were running, so they must be
    // stopped and emptied too.
    layer->Play(false);
    EXPECT_TRUE(systems[0]->isPlaying());
    EXPECT_TRUE(systems[1]->isStopped());
    EXPECT_EQ(systems[2]->particleCount(), 0);

    // Empty entries are skipped and keep their index; an empty group plays nothing.
    layer->particleSystems[0] = nullptr;
    layer->SetOrderinLayer(20, true);
    EXPECT_EQ(systems[1]->particleRenderer()->sortingOrder, 21);
    layer->particleSystems.clear();
    layer->Play(false);
    layer->SetOrderinLayer(5, true);
}

}  // namespace
}  // namespace Tovela
