// The sound player against real clips packed with `tovela-pack`: the manager and its sources
// authored in a template, the clip cache and the loader, the game-sound gate, the pool, stops by
// name, mute against volume, disposal, requests before the sources are assigned, and the click
// sound of a UI control.
#include <gtest/gtest.h>

#include "SoundFixture.h"
#include "audio/ClickSound.h"
#include "platform/engine/Screen.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectTransform.h"

namespace Tovela {
namespace {

using Engine::AudioClip;
using Engine::AudioSource;
using Strings = std::vector<std::string>;
using Test::SoundPlayerTest;

// The first half loads the music through the bundle and checks what the request leaves behind: a
// playing source, the bundle name in curAbName, a cached clip and one hold on the bundle. The
// second half repeats the request with that hold gone, to show that the cache alone can serve it.
TEST_F(SoundPlayerTest, TheAuthoredPlayerPlaysMusicOnceLoadedAndAgainFromItsCache) {
    ASSERT_NO_FATAL_FAILURE(Content());
    SoundPlayerManager* m = Player();
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->bgAudioSource);
    EXPECT_FALSE(m->bgAudioSource->isPlaying()) << "authored with play on awake off";

    m->PlayMusic("lobby/music", "theme");
    EXPECT_EQ(Playing(m->bgAudioSource.Get()), "theme");
    EXPECT_EQ(m->bgAudioSource->clip->loadType(), Engine::AudioClipLoadType::Streaming) << "as bundle.json says";
    EXPECT_EQ(m->curAbName, "lobby/music");
    ASSERT_NE(m->GetAudioClip("lobby/music", "theme"), nullptr);
    EXPECT_EQ(Requesters("lobby/music"), Strings{SoundPlayerManager::kRequester});

    // Someone else holds the bundle open; the manager's own hold is released. A second request
    // that went to the loader would hold the bundle again under the manager's name.
    ASSERT_TRUE(AssetBundleMgr::GetAsset<AudioClip>("lobby/music", "theme", "Keep"));
    // The "Keep" hold has to exist before this release. With no holder left the bundle would be
    // unloaded and its clip destroyed, and the second request would have no cached clip to find.
    AssetBundleMgr::ReleaseRequester(SoundPlayerManager::kRequester);
    ASSERT_EQ(Requesters("lobby/music"), Strings{"Keep"});
    // The marker value shows which path the request takes: a request that went to the loader would
    // replace it with the bundle's name, while a cached clip leaves it alone.
    m->curAbName = "elsewhere";
    m->PlayMusic("lobby/music", "theme");
    EXPECT_EQ(Playing(m->bgAudioSource.Get()), "theme");
    EXPECT_EQ(Requesters("lobby/music"), Strings{"Keep"}) << "played from the cache without the loader";
    EXPECT_EQ(m->curAbName, "elsewhere");
}

// A cache entry does not keep its clip alive. Once the bundle is unloaded, the entry must read as
// absent, so that the next request loads the clip again instead of playing a destroyed one.
TEST_F(SoundPlayerTest, AClipWhoseBundleWasUnloadedCountsAsNoneAndIsLoadedAfresh) {
    ASSERT_NO_FATAL_FAILURE(Content());
    SoundPlayerManager* m = Player();
    m->PlayGameSound("game/sfx", "Coin");
    AudioClip* first = m->GetAudioClip("game/sfx", "Coin");
    ASSERT_TRUE(first);
    // The Ref turns empty when the clip is destroyed. The raw pointer would not show that and must
    // not be used after the release.
    Engine::Ref<AudioClip> firstRef(first);

    ResourcesManager::Instance()->ReleaseRequester(SoundPlayerManager::kRequester);
    EXPECT_FALSE(IsOpen("game/sfx"));
    EXPECT_FALSE(firstRef) << "the unload destroyed the clip";
    EXPECT_EQ(m->GetAudioClip("game/sfx", "Coin"), nullptr);
    Frames(1);
    EXPECT_EQ(Pool(m), (Strings{"", "", ""})) << "a destroyed clip stops its source";

    m->PlayGameSound("game/sfx", "Coin");
    EXPECT_TRUE(IsOpen("game/sfx"));
    AudioClip* fresh = m->GetAudioClip("game/sfx", "Coin");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(Pool(m), (Strings{"Coin", "", ""}));
}

// With the gate closed, a pooled sound must leave no trace: no open bundle, no busy source and no
// cache entry. The looped sound is requested while the gate is still closed and plays all the
// same.
TEST_F(SoundPlayerTest, TheGateStopsGameSoundsBeforeTheLoaderButNotTheLoopedSound) {
    ASSERT_NO_FATAL_FAILURE(Content());
    SoundPlayerManager* m = Player();
    m->canPlayGameSound = false;
    m->PlayGameSound("game/sfx", "Coin");
    EXPECT_FALSE(IsOpen("game/sfx")) << "no loader call";
    EXPECT_EQ(Pool(m), (Strings{"", "", ""}));
    EXPECT_TRUE(m->dict.empty());

    m->PlayLoopGameSound("game/sfx", "spin");
    EXPECT_EQ(Playing(m->loopSound.Get()), "spin");
    EXPECT_TRUE(m->loopSound->loop) << "the authored source repeats";
    EXPECT_TRUE(m->dict.empty()) << "looped sounds are not cached";
    // The wait outlasts the clip, so a source that is still playing afterwards must have repeated
    // it.
    Frames(40);  // past the 0.5 s clip
    EXPECT_EQ(Playing(m->loopSound.Get()), "spin");
    m->PlayLoopGameSound("game/sfx", "win");
    EXPECT_EQ(Playing(m->loopSound.Get()), "win") << "one looped sound at a time";
    m->StopLoopSound();
    EXPECT_FALSE(m->loopSound->isPlaying());
}

// The same clip may fill several sources at once, and a request that finds none idle is dropped,
// not queued. StopSound then frees all the sources playing the given name, whatever its letter
// case.
TEST_F(SoundPlayerTest, AFullPoolDropsTheNextSoundAndStopSoundIgnoresCase) {
    ASSERT_NO_FATAL_FAILURE(Content());
    SoundPlayerManager* m = Player();
    for (int i = 0; i < 3; ++i) m->PlayGameSound("game/sfx", "Coin");
    m->PlayGameSound("game/sfx", "win");
    EXPECT_EQ(Pool(m), (Strings{"Coin", "Coin", "Coin"}));
    EXPECT_EQ(m->GetIdleSource(), nullptr);
    EXPECT_TRUE(log_->Texts(Engine::LogLevel::Warning).empty()) << "a busy pool drops silently";

    m->StopSound("cOIN");
    EXPECT_EQ(Pool(m), (Strings{"", "", ""}));
    m->PlayGameSound("game/sfx", "win");
    m->PlayGameSound("game/sfx", "Coin");
    // "win" took source 0 and "Coin" source 1, so stopping "WIN" leaves a gap at the front. The
    // idle search must return that first source, not the untouched third one.
    m->StopSound("WIN");
    EXPECT_EQ(Pool(m), (Strings{"", "Coin", ""}));
    EXPECT_EQ(m->GetIdleSource(), m->gameSourceList[0].Get());
    Frames(61);  // the 1 s clip is over
    EXPECT_EQ(Pool(m), (Strings{"", "", ""}));
}

// Switching the music off sets its volume to 0 while it plays on unmuted; muting sets the flag and
// keeps the volume. Neither stops the source, so the music keeps running through both.
TEST_F(SoundPlayerTest, MuteAndVolumeZeroAreDifferentThingsAndDisposeLeavesTheLoopSource) {
    ASSERT_NO_FATAL_FAILURE(Content());
    SoundPlayerManager* m = Player();
    m->PlayMusic("lobby/music", "theme");
    AudioSource* music = m->bgAudioSource.Get();
    m->IsPlayBgMusic(false);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_FLOAT_EQ(music->volume, 0.f);
    EXPECT_FALSE(music->mute);
    // The volume is restored before muting, so the check for 1 below shows that SetMute left it
    // alone.
    m->IsPlayBgMusic(true);
    m->SetMute(true);
    EXPECT_TRUE(music->isPlaying());
    EXPECT_TRUE(music->mute);
    EXPECT_FLOAT_EQ(music->volume, 1.f);

    m->PlayGameSound("game/sfx", "Coin");
    m->PlayLoopGameSound("game/sfx", "spin");
    // One source of each kind is playing at this point, which lets the checks tell what Dispose
    // stops (music and pool) from what it leaves running (the loop).
    m->Dispose();
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(Pool(m), (Strings{"", "", ""}));
    EXPECT_EQ(Playing(m->loopSound.Get()), "spin");
    EXPECT_TRUE(m->dict.empty());
}

TEST_F(SoundPlayerTest, AMissingClipLeavesTheSourceSilentAndLateAnswersAreFiledUnderTheLatestBundle) {
    ASSERT_NO_FATAL_FAILURE(Content());
    SoundPlayerManager* m = Player();
    // A valid clip plays first, so the silence after the failed request shows that the old music
    // was stopped and not merely that nothing had started.
    m->PlayMusic("lobby/music", "theme");
    m->PlayMusic("lobby/music", "no such clip");
    EXPECT_FALSE(m->bgAudioSource->isPlaying());

    // Two bundles the manifest no longer lists: both load asynchronously, and both answers are
    // filed under the bundle of the later request.
    auto& local = UpdateManager::Instance()->localVersionInfo;
    local->RemoveIf([](const VersionRecord& r) { return r.path == "game/sfx" || r.path == "lobby/uiclicksound"; });
    local->CreateDict();
    m->PlayGameSound("game/sfx", "Coin");
    m->PlayGameSound("lobby/uiclicksound", "click");
    // Silence right after the two requests confirms that both are still loading. The case depends
    // on this, because the second request must change the current bundle before the first answer
    // arrives.
    EXPECT_EQ(Pool(m), (Strings{"", "", ""}));
    // Coin comes from game/sfx, yet both clips end up under lobby/uiclicksound, the bundle
    // requested last. That gives two entries there and none under game/sfx, while both sounds
    // still play.
    ASSERT_TRUE(FramesUntil([&] { return m->dict.count("lobby/uiclicksound") && m->dict["lobby/uiclicksound"].size() == 2; }));
    EXPECT_EQ(m->dict.count("game/sfx"), 0u);
    EXPECT_EQ(Pool(m), (Strings{"Coin", "click", ""}));
}

TEST_F(SoundPlayerTest, RequestsBeforeTheSourcesAreAssignedAreDroppedWithOneWarningEach) {
    ASSERT_NO_FATAL_FAILURE(Content());
    SoundPlayerManager* m = SoundPlayerManager::Instance();  // made on first use: no sources
    // The second round repeats the same requests to show that a missing source is reported once,
    // not once per request. SetMute must also cope with having no sources, and it adds no warning.
    for (int i = 0; i < 2; ++i) {
        m->PlayMusic("lobby/music", "theme");
        m->PlayGameSound("game/sfx", "Coin");
        m->PlayLoopGameSound("game/sfx", "spin");
        m->SetMute(true);
    }
    EXPECT_FALSE(IsOpen("lobby/music")) << "nothing was loaded";
    EXPECT_FALSE(IsOpen("game/sfx"));
    EXPECT_EQ(log_->Texts(Engine::LogLevel::Warning),
              (Strings{"SoundPlayerManager: no music source is assigned (bgAudioSource): music is not played until one is",
                       "SoundPlayerManager: the pool of game sound sources (gameSourceList) is empty: game sounds are "
                       "not played until it is filled",
                       "SoundPlayerManager: no loop source is assigned (loopSound): looped sounds are not played until "
                       "one is"}));

    // Scripts assign the sources; from then on the manager plays.
    auto* source = Engine::GameObject::Create("Pool")->AddComponent<AudioSource>();
    // Filling the list is enough: the manager uses the new source on the next request, without
    // being created again.
    m->gameSourceList = {source};
    m->PlayGameSound("game/sfx", "Coin");
    EXPECT_EQ(Playing(source), "Coin");
}

// The click sound of a button, pressed and released through the engine's input.
class ClickSoundTest : public SoundPlayerTest {
protected:
    void SetUp() override {
        SoundPlayerTest::SetUp();
        // Clears touches left by an earlier test, which could otherwise count as a press here.
        Engine::Input::ResetInputState();
        Engine::Screen::SetResolution(1080, 1920);
        Engine::GameObject::Create("EventSystem")->AddComponent<Engine::EventSystem>();
        auto* canvas = Engine::RectTransform::Create("Canvas");
        canvas->gameObject()->AddComponent<Engine::Canvas>();
        canvas->gameObject()->AddComponent<Engine::GraphicRaycaster>();
        auto* button = Engine::RectTransform::Create("Button", canvas);
        // With anchors and pivot at the corner, the position is the button's own corner: it covers
        // x 100 to 300 and y 100 to 200, so the touch at (150, 150) lands inside it.
        button->SetAnchorMin({0, 0});
        button->SetAnchorMax({0, 0});
        button->SetPivot({0, 0});
        button->SetSizeDelta({200, 100});
        button->SetAnchoredPosition({100, 100});
        button->gameObject()->AddComponent<Engine::Image>();
        click_ = button->gameObject()->AddComponent<ClickSound>();
    }
    void TearDown() override {
        Engine::Input::ResetInputState();
        SoundPlayerTest::TearDown();
    }
    void Touch(Engine::TouchPhase phase) {
        Engine::Input::InjectTouch(0, phase, {150, 150});
        // The injected touch is handled during a frame, so one must pass before the result is
        // checked.
        Frames(1);
    }
    ClickSound* click_ = nullptr;
};

TEST_F(ClickSoundTest, APointerDownTriggerPlaysOnThePressAndNotOnTheClick) {
    ASSERT_NO_FATAL_FAILURE(Content());
    SoundPlayerManager* m = Player();
    click_->Trigger = ClickSound::UIPlaySoundTrigger::PointerDown;
    Touch(Engine::TouchPhase::Began);
    EXPECT_EQ(Pool(m), (Strings{"click", "", ""}));
    // The sound of the press is stopped first, so anything heard after the release could only come
    // from the click.
    m->StopSound("click");
    Touch(Engine::TouchPhase::Ended);
    EXPECT_EQ(Pool(m), (Strings{"", "", ""})) << "the release completed a click, which this trigger ignores";
    EXPECT_TRUE(m->dict.count(ClickSound::kBundle));

    click_->Trigger = ClickSound::UIPlaySoundTrigger::PointerClick;
    // The same press and release now have the opposite effect: the press stays silent and the
    // release, which completes the click, plays the sound.
    Touch(Engine::TouchPhase::Began);
    EXPECT_EQ(Pool(m), (Strings{"", "", ""}));
    Touch(Engine::TouchPhase::Ended);
    EXPECT_EQ(Pool(m), (Strings{"click", "", ""}));

    // Every defined mode plays "click"; an undefined one asks for the empty name; the gate holds.
    m->StopSound("click");
    click_->UISound = static_cast<ClickSound::UISoundMode>(9);
    click_->playSound();
    EXPECT_EQ(Pool(m), (Strings{"", "", ""}));
    m->canPlayGameSound = false;
    // A defined mode is restored first, so the silence that follows is due to the closed gate and
    // not to the empty name.
    click_->UISound = ClickSound::UISoundMode::close;
    click_->playSound();
    EXPECT_EQ(Pool(m), (Strings{"", "", ""}));
}

}  // namespace
}  // namespace Tovela
