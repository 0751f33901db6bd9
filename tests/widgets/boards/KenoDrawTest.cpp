// The keno draw against bundles made by the content build: the ball pictures and the "ballout"
// sound, balls named, placed, released and paced as a draw asks, a draw replacing another, and
// the item heap.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "audio/SoundFixture.h"
#include "platform/engine/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/RichLabel.h"
#include "script/ScriptApi.h"
#include "widgets/BallController.h"
#include "widgets/BallMovement.h"
#include "widgets/ItemHeap.h"
#include "widgets/reels/WidgetsFixture.h"

using namespace Engine;

namespace Tovela {
namespace {

using Test::Near;

class KenoTest : public Test::SoundPlayerTest {
protected:
    void SetUp() override {
        SoundPlayerTest::SetUp();
        ScriptApi::RegisterAll();
        Bundle("game_keno/atalas", {}, R"("pictures": "sprite")");
        // The number is appended after a fixed 0, so the last picture is keno_ball010 and not
        // keno_ball10. The factor 20 gives 120 to 200, which fits in a byte; from n = 13 on it
        // would wrap.
        for (int n = 6; n <= 10; ++n) Picture("game_keno/atalas", "keno_ball0" + std::to_string(n) + ".png", static_cast<uint8_t>(20 * n));
        Bundle("game_keno/music");
        // Shorter than the quickest release pace, so every release starts a pool source anew.
        Sound("game_keno/music", "ballout.wav", 0.05, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 48000);
        Bundle("audio/player");
        Asset("audio/player", "SoundPlayer.prefab.json", Tovela::Test::kPlayerTemplate);
        Install();
        sound = Player();

        // The UI root's first child sizes the row spacing: balls of 60 at half scale are 30 apart.
        auto* uiRoot = GameObject::Create("UIRoot");
        GameObject::Create("Background", uiRoot->transform())->transform()->SetLocalScale({0.5f, 1, 1});

        blueprint = GameObject::CreateTemplate("Ball");
        RectTransform::Ensure(blueprint.get())->SetSizeDelta({60, 60});
        auto* movement = blueprint->AddComponent<BallMovement>();
        movement->image = GameObject::Create("Picture", blueprint->transform())->AddComponent<Image>();
        movement->richLabelUgui = GameObject::Create("Number", blueprint->transform())->AddComponent<RichLabel>();
        // Watch takes a ball becoming active as its release, so the blueprint the balls are copied
        // from has to be inactive.
        blueprint->SetActive(false);

        auto* go = GameObject::Create("Keno");
        auto point = [&](const char* name, Vector3 at) {
            Transform* t = GameObject::Create(name, go->transform())->transform();
            t->SetPosition(at);
            return t;
        };
        keno = go->AddComponent<BallController>();
        // The three points make a path of 300 units across and 400 up, 700 in all, from which the
        // expected speeds follow.
        keno->startPos = point("Start", {0, 0, 0});
        keno->midPos = point("Mid", {300, 0, 0});
        keno->endPos = point("End", {300, 400, 0});
        keno->ballParent = GameObject::Create("Balls", go->transform())->transform();
        keno->ballBlueprint = blueprint.get();
        keno->rotateSpeed = 90;
        keno->colors = {Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}, Color{1, 1, 0, 1}, Color{0, 1, 1, 1}};
    }
    void TearDown() override {
        // The fixture owns the blueprint, while the controller got a plain pointer to it; it is
        // let go before the base tear-down.
        blueprint.reset();
        SoundPlayerTest::TearDown();
    }

    // Steps frames, recording when each ball was released and the "ballout" sounds started.
    void Watch(int frames) {
        for (int f = 0; f < frames; ++f) {
            Frames(1);
            // A sound starts when a source begins playing it, or plays it again from the start.
            for (auto& s : sound->gameSourceList) {
                const bool now = Playing(s.Get()) == "ballout";
                const float at = now ? s->time() : 0;
                // A source seen for the first time gets a default entry that isn't playing, so its
                // first sound counts as a start.
                Heard& heard = sources[s.Get()];
                // Pool sources are used again, so playing alone doesn't tell one sound from the
                // next. A playback time lower than in the last frame, say 0.04 and then 0.01,
                // means the source began anew.
                if (now && (!heard.playing || at < heard.time)) ++ballouts;
                heard = {now, at};
            }
            for (int i = 0; i < keno->ballParent->childCount(); ++i) {
                GameObject* ball = keno->ballParent->GetChild(i)->gameObject();
                // Keeps the first time a name is seen active. Every draw reuses names from ball_0
                // on, so the map has to be cleared before another draw is timed.
                if (ball->activeSelf() && !releasedAt.count(ball->name())) releasedAt[ball->name()] = Time::time();
            }
        }
    }

    SoundPlayerManager* sound = nullptr;
    std::shared_ptr<GameObject> blueprint;
    BallController* keno = nullptr;
    struct Heard {
        bool playing = false;
        float time = 0;
    };
    std::map<AudioSource*, Heard> sources;
    std::map<std::string, float> releasedAt;
    int ballouts = 0;
};

TEST_F(KenoTest, BallPicturesComeFromTheAtlasBundleForTheKenoRequester) {
    ASSERT_EQ(keno->sprites.size(), 5u);
    const char* names[] = {"keno_ball06", "keno_ball07", "keno_ball08", "keno_ball09", "keno_ball010"};
    // The pictures must be loaded in the order of their numbers, since a draw picks them by index.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(keno->sprites[static_cast<size_t>(i)]) << names[i];
        EXPECT_NE(keno->sprites[static_cast<size_t>(i)]->name().find(names[i]), std::string::npos) << names[i];
    }
    EXPECT_EQ(Requesters("game_keno/atalas"), (std::vector<std::string>{"UIKeno"}));
}

TEST_F(KenoTest, ADrawNamesPlacesAndReleasesItsBallsWithASoundEach) {
    struct Case {
        bool isAuto;
        float interval;
        float speed;
    };
    // 300 + 400 units in 1 s of 0.02 s steps: 14 per step, twice that in automatic draws.
    for (const Case& c : {Case{false, 0.3f, 14}, Case{true, 0.1f, 28}}) {
        SCOPED_TRACE(c.isAuto ? "automatic" : "normal");
        ballouts = 0;
        releasedAt.clear();
        std::vector<int> arrived;
        // Cleared so that the second case must log its own lines and can't pass on those of the
        // first.
        log_->Clear();
        keno->RunALottery({17, 42, 61}, [&](int n) { arrived.push_back(n); }, c.isAuto, {0, 2, 4});
        // The logged speed is 14 in both cases, so it is the value before automatic draws double
        // it; the speed of the ball itself is checked below.
        EXPECT_TRUE(log_->Contains("speed = 14"));
        EXPECT_TRUE(log_->Contains("localScale = 0.5"));

        const float start = Time::time();
        // Three seconds are enough: in the slower case the last ball leaves at about 0.6 s and
        // travels for about 1 s.
        Watch(3 * 60);
        ASSERT_EQ(keno->ballParent->childCount(), 3);
        for (int i = 0; i < 3; ++i) {
            const std::string name = "ball_" + std::to_string(i);
            SCOPED_TRACE(name);
            GameObject* ball = keno->ballParent->GetChild(i)->gameObject();
            EXPECT_EQ(ball->name(), name);
            // Each ball stops 30 units left of the one before it, at x = 300, 270 and 240.
            EXPECT_TRUE(Near(ball->transform()->position(), {300.f - 30.f * static_cast<float>(i), 400, 0}, 1e-3f));
            auto* m = ball->GetComponent<BallMovement>();
            EXPECT_FLOAT_EQ(m->_speed, c.speed);
            EXPECT_FLOAT_EQ(m->_rotateSpeed, c.isAuto ? 180 : 90);
            EXPECT_EQ(m->richLabelUgui->text(), std::to_string((std::vector<int>{17, 42, 61})[static_cast<size_t>(i)]));
            // The draw passed picture indices 0, 2 and 4, which is 2 * i; the number's colour uses
            // the same index.
            EXPECT_EQ(m->image->sprite, keno->sprites[static_cast<size_t>(2 * i)]);
            EXPECT_EQ(m->richLabelUgui->color, keno->colors[static_cast<size_t>(2 * i)]);
            ASSERT_TRUE(releasedAt.count(name));
            // The first ball leaves one frame after the draw and each later one an interval after
            // it: ball 2 of the automatic draw at 1/60 + 0.2 = 0.217 s, give or take a frame.
            EXPECT_NEAR(releasedAt[name] - start, 1.f / 60 + c.interval * static_cast<float>(i), 1.01f / 60);
        }
        EXPECT_EQ(ballouts, 3);
        EXPECT_EQ(arrived, (std::vector<int>{17, 42, 61}));
    }
}

TEST_F(KenoTest, ASecondDrawRemovesTheFirstDrawsBallsAndPendingReleases) {
    std::vector<int> arrived;
    auto record = [&](int n) { arrived.push_back(n); };
    keno->RunALottery({1, 2, 3, 4}, record, false, {0, 1, 2, 3});
    // Two frames release the first ball only; the next is due 0.3 s later, so three releases are
    // still pending when the second draw starts.
    Watch(2);
    ASSERT_EQ(ballouts, 1);
    keno->RunALottery({7, 8}, record, false, {4, 4});
    Watch(3 * 60);
    ASSERT_EQ(keno->ballParent->childCount(), 2);
    EXPECT_EQ(keno->ballParent->GetChild(0)->gameObject()->name(), "ball_0");
    EXPECT_EQ(keno->ballParent->GetChild(0)->GetComponent<BallMovement>()->_num, 7);
    EXPECT_EQ(ballouts, 3) << "one of the first draw, two of the second";
    // The first draw's callback would have recorded numbers from 1 to 4 here; a removed ball must
    // not report its arrival.
    EXPECT_EQ(arrived, (std::vector<int>{7, 8}));
}

TEST_F(KenoTest, APictureIndexBeyondThePicturesShowsNoneAndSaysSo) {
    // Two balls but one picture index, so ball 1 has none and gets -1. The null callback shows
    // that a draw works without anyone listening.
    keno->RunALottery({5, 6}, nullptr, false, {1});
    // Read without running a frame, so the balls exist and are dressed as soon as the draw call
    // returns.
    auto* second = keno->ballParent->GetChild(1)->GetComponent<BallMovement>();
    EXPECT_FALSE(second->image->sprite);
    EXPECT_EQ(second->richLabelUgui->color, Color::white());
    EXPECT_TRUE(log_->Contains("BallController 'Keno': ball 1 of the draw has picture index -1 among 5 pictures and 5 "
                               "colours; it shows none"));
    Watch(2 * 60);
    EXPECT_FALSE(second->_isMove) << "it still travels and arrives";
}

TEST(ItemHeapTest, ChildrenLieEvenlyOffsetAndClearAtOnce) {
    // A plain test without a fixture, so it resets the runtime itself, before and after.
    Engine::Runtime::Get().Reset();
    auto* heap = GameObject::Create("Heap")->AddComponent<ItemHeap>();
    // An empty heap must take a refresh without trouble.
    heap->RefreshItem();
    heap->xDistance = 5;
    heap->yDistance = 10;
    // Every child starts at (9, 9, 9), so a coordinate left unset would show, z included. The
    // third child must end at (10, 20, 0).
    for (int i = 0; i < 3; ++i) GameObject::Create("Chip" + std::to_string(i), heap->transform())->transform()->SetLocalPosition({9, 9, 9});
    heap->RefreshItem();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Near(heap->transform()->GetChild(i)->localPosition(), {5.f * static_cast<float>(i), 10.f * static_cast<float>(i), 0}));
    heap->ClearChild();
    // No frame runs in between, so the children must be gone when the call returns.
    EXPECT_EQ(heap->transform()->childCount(), 0);
    Engine::Runtime::Get().Reset();
}

}  // namespace
}  // namespace Tovela
