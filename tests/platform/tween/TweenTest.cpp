/*
 * Checks the core life of a tween: reading its start, stepping, looping, calling back and being
 * killed. Frames advance a stepped clock by a quarter second, so a linear tween of one second
 * moves by exact quarters. Many tests share one float that their tweens read and write, and
 * therefore finish or kill a tween before the next one uses it. Later tests cover what happens
 * when callbacks, targets, setters or durations misbehave, and how tweens are found by target or
 * id.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Time.h"
#include "platform/tween/TweenShortcuts.h"
#include "platform/tween/TweenVirtual.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/TweenFixture.h"

using namespace Engine;
using Events = std::vector<std::string>;

namespace {

class TweenCoreTest : public Tovela::Test::TweenTest {
protected:
    float value = 0;
    // Only the end is given; the start is whatever the float holds when the tween begins. That is
    // why tests set the float before running frames.
    std::shared_ptr<Tweener> Linear(float end, float duration) {
        auto t = Tweens::To([this] { return value; }, [this](float v) { value = v; }, end, duration);
        t->SetEase(Ease::Linear);
        return t;
    }
};

}  // namespace

TEST_F(TweenCoreTest, ValueTweensOfEveryKindMoveFromStartToEnd) {
    int i = 0;
    Vector2 v2;
    Vector3 v3(1, 1, 1);
    Vector4 v4;
    // Black has alpha 1, so fading to alpha 0 gives 0.5 half way.
    Color c = Color::black();
    Quaternion q = Quaternion::identity();
    std::string text;
    // The returned pointers are dropped after this call. The tweens still run, because the engine
    // itself holds on to active ones.
    auto linear = [](const std::shared_ptr<Tweener>& t) { t->SetEase(Ease::Linear); };
    linear(Tweens::To([&] { return i; }, [&](int x) { i = x; }, 10, 1));
    linear(Tweens::To([&] { return v2; }, [&](Vector2 x) { v2 = x; }, Vector2(4, -4), 1));
    linear(Tweens::To([&] { return v3; }, [&](Vector3 x) { v3 = x; }, Vector3(5, 1, -3), 1));
    linear(Tweens::To([&] { return v4; }, [&](Vector4 x) { v4 = x; }, Vector4{4, 8, 12, 16}, 1));
    linear(Tweens::To([&] { return c; }, [&](Color x) { c = x; }, Color(1, 0.5f, 0, 0), 1));
    linear(Tweens::To([&] { return q; }, [&](Quaternion x) { q = x; }, Quaternion::Euler(0, 0, 90), 1));
    // Text grows by whole characters: half of "abcd" over an empty start is "ab".
    linear(Tweens::To([&] { return text; }, [&](std::string x) { text = std::move(x); }, std::string("abcd"), 1));
    Frames(2);  // half way
    EXPECT_EQ(i, 5);
    EXPECT_EQ(v2, Vector2(2, -2));
    EXPECT_EQ(v3, Vector3(3, 1, -1));
    EXPECT_EQ(v4, (Vector4{2, 4, 6, 8}));
    EXPECT_EQ(c, Color(0.5f, 0.25f, 0, 0.5f));
    EXPECT_NEAR(q.eulerAngles().z, 45, 1e-3f);
    EXPECT_EQ(text, "ab");
    Frames(1);
    EXPECT_EQ(i, 8);  // 7.5 rounds away from zero
    Frames(1);
    EXPECT_EQ(i, 10);
    EXPECT_EQ(v3, Vector3(5, 1, -3));
    EXPECT_EQ(c, Color(1, 0.5f, 0, 0));
    EXPECT_NEAR(q.eulerAngles().z, 90, 1e-3f);
    EXPECT_EQ(text, "abcd");
    // Finished tweens are killed on their own unless auto-kill is turned off.
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
}

TEST_F(TweenCoreTest, StartValueIsReadWhenTheDelayEnds) {
    Linear(10, 1)->SetDelay(0.5f);
    value = 4;
    Frames(1);
    EXPECT_EQ(value, 4);
    value = 6;
    Frames(1);  // the delay ends exactly here: the start value is read, nothing moved yet
    EXPECT_EQ(value, 6);
    // A quarter of the way from 6 to 10 is 7. A start value read at creation would have been 0.
    Frames(1);
    EXPECT_EQ(value, 7);
}

TEST_F(TweenCoreTest, CallbacksRunInTheirOrder) {
    auto t = Linear(1, 0.5f);
    t->SetLoops(2)
        .OnStart(Note("start"))
        .OnPlay(Note("play"))
        .OnUpdate(Note("update"))
        .OnStepComplete(Note("step"))
        .OnComplete(Note("complete"))
        .OnKill(Note("kill"));
    // Start and play come once, before the first update, and the value is already written when
    // update runs.
    Frames(1);
    EXPECT_EQ(events, (Events{"start", "play", "update"}));
    Frames(1);  // the first loop ends
    EXPECT_EQ(events, (Events{"start", "play", "update", "update", "step"}));
    events.clear();
    // The second loop takes two of these frames. The last step calls update, step, complete and
    // kill in that order, and the third frame adds nothing because the tween is dead.
    Frames(3);
    EXPECT_EQ(events, (Events{"update", "update", "step", "complete", "kill"}));
    EXPECT_FALSE(t->IsActive());
}

TEST_F(TweenCoreTest, FromRelativeSnappingAndSpeed) {
    value = 5;
    // From swaps the ends: the given value becomes the start and the current value, 5, the end.
    // The object jumps at the call and not on the next frame.
    Linear(10, 1)->From();
    EXPECT_EQ(value, 10);  // put at the from value at once
    Frames(4);
    EXPECT_EQ(value, 5);

    // A relative from value is an offset: 5 + 2 = 7, running back to 5.
    Linear(2, 1)->From(true);
    EXPECT_EQ(value, 7);
    Frames(4);
    EXPECT_EQ(value, 5);

    // Here the end is the offset, so the tween runs on from 5 to 7.
    Linear(2, 1)->SetRelative();
    Frames(4);
    EXPECT_EQ(value, 7);

    value = 0;
    Linear(10, 1)->SetSnapping();
    Frames(1);
    EXPECT_EQ(value, 3);  // 2.5 snapped

    // The snapping tween is only a quarter done and would keep writing to the same float.
    Tweens::KillAll();
    value = 0;
    // When speed-based, the second argument is units per second and the time follows from the
    // distance: 10 / 20 is 0.5 seconds.
    auto fast = Linear(10, 20);  // 20 units a second: half a second
    fast->SetSpeedBased();
    Frames(2);
    EXPECT_EQ(value, 10);
    EXPECT_FALSE(fast->IsActive());
}

// Each loop lasts two frames, so frames 2 and 4 fall exactly on a loop's end. A restarting tween
// already shows the start of the next loop there, while the last loop rests on its end.
// Incremental loops begin where the one before ended, so three loops of 1 reach 3.
TEST_F(TweenCoreTest, LoopsRestartYoyoAndIncrement) {
    struct Case {
        LoopType type;
        std::vector<float> frames;  // value after each frame
    } cases[] = {
        {LoopType::Restart, {0.5f, 0, 0.5f, 0, 0.5f, 1}},
        {LoopType::Yoyo, {0.5f, 1, 0.5f, 0, 0.5f, 1}},
        {LoopType::Incremental, {0.5f, 1, 1.5f, 2, 2.5f, 3}},
    };
    for (const auto& c : cases) {
        value = 0;
        auto t = Linear(1, 0.5f);
        t->SetLoops(3, c.type);
        for (size_t f = 0; f < c.frames.size(); ++f) {
            Frames(1);
            EXPECT_FLOAT_EQ(value, c.frames[f]) << "loop type " << static_cast<int>(c.type) << ", frame " << f + 1;
        }
        EXPECT_EQ(t->CompletedLoops(), 3);
        EXPECT_FALSE(t->IsActive());
    }
    value = 0;
    auto forever = Linear(1, 0.5f);
    forever->SetLoops(-1, LoopType::Yoyo);
    Frames(10);
    EXPECT_EQ(forever->CompletedLoops(), 5);
    EXPECT_TRUE(forever->IsPlaying());
    // An endless tween has no final loop, so Complete finishes the current one. Odd-numbered loops
    // run up and even-numbered ones back, which puts the end of the sixth at 0.
    forever->Complete();  // ends the loop under way
    EXPECT_EQ(value, 0);  // the sixth loop runs back to the start
    EXPECT_FALSE(forever->IsActive());
}

TEST_F(TweenCoreTest, TimeScalesAndUpdateKinds) {
    float scaled = 0, global = 0, independent = 0, manual = 0, fixed = 0, shared = 0;
    // The lambdas capture a reference to a reference, which refers to the caller's variable, so
    // they stay valid after this function returns.
    auto make = [](float& x, float end, float duration) {
        auto t = Tweens::To([&x] { return x; }, [&x](float v) { x = v; }, end, duration);
        t->SetEase(Ease::Linear);
        return t;
    };
    make(scaled, 1, 1)->SetTimeScale(2);
    // Passing true makes the tween ignore the engine's time scale. A quarter of a second out of
    // four is 0.0625.
    make(independent, 1, 4)->SetUpdate(true);
    make(manual, 1, 1)->SetUpdate(UpdateType::Manual);
    // One frame of 0.25 seconds then holds five fixed steps of 0.05.
    Time::SetFixedDeltaTime(0.05f);
    make(fixed, 1, 1)->SetUpdate(UpdateType::Fixed);
    // The late tween writes after the normal one although it was made first.
    make(shared, 100, 1)->SetUpdate(UpdateType::Late);
    // The normal tween goes first and writes -25. The late one takes that as its start, so it
    // reaches -25 + 125 * 0.25 = 6.25.
    make(shared, -100, 1);
    Frames(1);
    EXPECT_FLOAT_EQ(scaled, 0.5f);
    EXPECT_FLOAT_EQ(independent, 0.0625f);
    EXPECT_EQ(manual, 0);
    EXPECT_NEAR(fixed, 0.25f, 1e-6f);  // five fixed steps of 0.05
    EXPECT_FLOAT_EQ(shared, 6.25f);  // the late one started from the normal one's -25

    // The tween setting multiplies on top of the engine's time scale and also slows tweens that
    // ignore the latter.
    Tweens::timeScale = 0.5f;
    make(global, 1, 1);
    Time::SetTimeScale(0);
    Frames(1);
    EXPECT_EQ(global, 0);                          // scaled time stands still
    EXPECT_FLOAT_EQ(independent, 0.0625f + 0.03125f);  // real time goes on, at half the global speed
    Time::SetTimeScale(1);
    // Two frames are half a second, halved again by the tween setting: 0.25.
    Frames(2);
    EXPECT_FLOAT_EQ(global, 0.25f);
    // Manual tweens have stood at 0 through all frames so far. They move only by the time passed
    // here, which the global scale halves as well.
    Tweens::ManualUpdate(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(manual, 0.25f);
}

TEST_F(TweenCoreTest, PlayPauseGotoRewindRestartComplete) {
    auto t = Linear(1, 1);
    // The delay takes the first frame, so two frames give a single step of 0.25.
    t->SetAutoKill(false).SetDelay(0.25f).OnPause(Note("pause")).OnPlay(Note("play")).OnRewind(Note("rewind"));
    t->OnComplete(Note("complete"));
    Frames(2);
    EXPECT_FLOAT_EQ(value, 0.25f);
    t->Pause();
    Frames(2);
    EXPECT_FLOAT_EQ(value, 0.25f);
    t->Play();
    Frames(1);
    EXPECT_FLOAT_EQ(value, 0.5f);
    // Goto takes a time without the delay and leaves the tween paused there.
    t->Goto(0.75f);
    EXPECT_FLOAT_EQ(value, 0.75f);
    EXPECT_FALSE(t->IsPlaying());
    EXPECT_FLOAT_EQ(t->Elapsed(), 0.75f);
    EXPECT_FLOAT_EQ(t->ElapsedPercentage(), 0.75f);
    t->Rewind();
    EXPECT_EQ(value, 0);
    // Restart puts the delay back as well, so the first frame after it moves nothing.
    t->Restart();
    Frames(1);  // the delay runs again
    EXPECT_EQ(value, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(value, 0.25f);
    t->Complete();
    // The second call finds the tween already complete and must not run the callback again.
    t->Complete();
    EXPECT_EQ(value, 1);
    Frames(2);
    // Only one pause and one rewind are noted: Goto stops the tween without the pause callback,
    // and Restart goes back to the start without the rewind one.
    EXPECT_EQ(events, (Events{"play", "pause", "play", "rewind", "play", "complete"}));
    // Without auto-kill a completed tween stays, paused at its end, ready to restart.
    EXPECT_TRUE(t->IsActive());
    EXPECT_TRUE(t->IsComplete());
    t->Kill();
    // A killed tween cannot be brought back, so the value stays at 1.
    t->Restart();
    Frames(1);
    EXPECT_EQ(value, 1);
}

TEST_F(TweenCoreTest, CallbacksMayKillCompleteRewindOrStartTweens) {
    // Killing itself mid-way: no more steps or callbacks.
    std::shared_ptr<Tweener> self = Linear(1, 1);
    int updates = 0, kills = 0;
    // The lambda captures the pointer by reference. A copy would make the tween own itself through
    // its own callback and never be freed.
    self->OnUpdate([&] {
        if (++updates == 2) self->Kill();
    }).OnKill([&] { ++kills; }).OnComplete(Note("never"));
    Frames(4);
    EXPECT_EQ(value, 0.5f);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(kills, 1);

    // Completing itself from its first step: the end value, one completion.
    value = 0;
    auto done = Linear(1, 1);
    int completes = 0;
    // Complete is called from inside the tween's own step, so it must not lead to a second
    // completion when that step goes on.
    done->OnUpdate([&] { done->Complete(); }).OnComplete([&] { ++completes; });
    Frames(3);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(completes, 1);

    // Rewinding itself once it got half way, then running on.
    value = 0;
    auto again = Linear(1, 1);
    // Without this flag the tween would restart each time it got half way and never end.
    bool rewound = false;
    again->OnUpdate([&] {
        if (!rewound && value >= 0.5f) {
            rewound = true;
            // False skips the delay. The step under way must not write its old value after this,
            // so the float reads 0 at the end of the frame.
            again->Restart(false);
        }
    });
    Frames(2);
    EXPECT_EQ(value, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(value, 0.25f);
    again->Kill();

    // A completion that starts the next tween, which waits for the next frame; a start that
    // kills everything, its own tween included.
    float other = 0;
    // Declared outside the callback so that the test can still reach the tween the callback makes.
    std::shared_ptr<Tweener> next;
    Linear(1, 0.25f)->OnComplete([&] {
        next = Tweens::To([&] { return other; }, [&](float v) { other = v; }, 1.f, 0.5f);
        next->SetEase(Ease::Linear);
    });
    Frames(1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(other, 0);
    // The new tween takes its first step now: a quarter second of its half second is 0.5.
    Frames(1);
    EXPECT_FLOAT_EQ(other, 0.5f);
    // The kill comes from inside the update of the tweens, so the list being walked must stand
    // losing its entries, the current one included. No update may follow the start callback.
    Linear(5, 1)->OnStart([] { Tweens::KillAll(); }).OnUpdate(Note("never"));
    Frames(2);
    EXPECT_FALSE(next->IsActive());
    EXPECT_EQ(Tweens::TotalActiveTweens(), 0);
    EXPECT_TRUE(events.empty());
}

TEST_F(TweenCoreTest, DestroyedTargetStopsTheTweenQuietlyAndIsNotKeptAlive) {
    Log::Capture log;
    auto* go = GameObject::Create("ball");
    // A weak pointer watches the object without keeping it alive. Once it expires, neither tween
    // can be holding on to the object.
    std::weak_ptr<Object> alive = go->weak_from_this();
    auto move = TweenShortcuts::DOMove(go->transform(), {4, 0, 0}, 1);
    move->SetEase(Ease::Linear).OnComplete(Note("complete")).OnKill(Note("kill"));
    float x = 0;
    auto custom = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 1.f, 1);
    // A tween made from lambdas knows no object, so the target has to be set for it to end
    // together with one.
    custom->SetTarget(go);
    Frames(1);
    EXPECT_EQ(go->transform()->position(), Vector3(1, 0, 0));
    Object::Destroy(go);
    Frames(1);  // destroyed at the end of this frame
    EXPECT_TRUE(alive.expired());
    Frames(3);
    EXPECT_FALSE(move->IsActive());
    EXPECT_FALSE(custom->IsActive());
    // Losing the target runs the kill callback but not the completion, and nothing is logged.
    EXPECT_EQ(events, (Events{"kill"}));
    EXPECT_TRUE(log->Lines().empty());
}

TEST_F(TweenCoreTest, SetterThatRaisesIsLoggedOnceAndKilled) {
    Log::Capture log;
    // An exception from a setter must not escape into the frame loop. The tween is killed at the
    // first failure, so five frames log one line and not five.
    auto t = Tweens::To([] { return 0.f; }, [](float) { throw std::runtime_error("no such label"); }, 1.f, 1);
    t->SetId("reel");
    Frames(5);
    EXPECT_FALSE(t->IsActive());
    ASSERT_EQ(log->Lines().size(), 1u);
    EXPECT_EQ(log->Lines()[0].text,
              "Tweens: " + t->Describe() + ": its setter failed: no such label; the tween is killed");
    EXPECT_NE(t->Describe().find("(id \"reel\")"), std::string::npos);
}

TEST_F(TweenCoreTest, DurationsOfNothingEndAtOnce) {
    Log::Capture log;
    // The comparison of NaN with anything is false, so it needs its own handling to end up as 0
    // like the negative one.
    for (float duration : {0.f, -1.f, NAN}) {
        value = 0;
        int completes = 0;
        // Four yoyo loops would normally finish back at the start. With no duration the tween goes
        // to its end value instead and completes once.
        Linear(3, duration)->SetLoops(4, LoopType::Yoyo).OnComplete([&] { ++completes; });
        Frames(1);
        EXPECT_EQ(value, 3) << duration;
        Frames(2);
        EXPECT_EQ(completes, 1) << duration;
    }
    // Only -1 and NaN are reported, as 0 is a valid duration.
    EXPECT_EQ(Tovela::Test::LoggedCount(*log, "counts as 0"), 2u);
    // A duration beyond any use is held to a billion seconds.
    value = 0;
    // Held to 1e9 seconds, the tween moves one unit a second, so four frames bring it to 1.
    auto huge = Linear(1e9f, 1e30f);
    Frames(4);
    EXPECT_FLOAT_EQ(value, 1);
    EXPECT_FLOAT_EQ(huge->Duration(), 1e9f);
}

TEST_F(TweenCoreTest, CallsByTargetOrIdAndVirtualTweens) {
    auto* go = GameObject::Create("panel");
    auto a = TweenShortcuts::DOScale(go->transform(), 2, 1);
    auto b = Linear(1, 1);
    b->SetId(7);
    auto c = Linear(1, 1);
    // This tween writes the float but is found by the transform, just like the scale tween above.
    c->SetId(go->transform());  // an object as id counts as its target
    EXPECT_TRUE(Tweens::IsTweening(TweenId::Of(go->transform())));
    EXPECT_EQ(Tweens::Pause(TweenId::Of(7)), 1);
    // Three tweens exist and the one with id 7 is paused.
    EXPECT_EQ(Tweens::TotalPlayingTweens(), 2);
    // True completes the tweens before killing them, so the scale ends at 2. The count covers the
    // scale tween and the one given the transform as id.
    EXPECT_EQ(Tweens::Kill(go->transform(), true), 2);
    EXPECT_EQ(go->transform()->localScale(), Vector3(2, 2, 2));
    EXPECT_FALSE(Tweens::IsTweening(TweenId::Of(go->transform())));
    // Paused tweens are still found by id, and the kill by target left this one alone.
    EXPECT_EQ(Tweens::TweensById(TweenId::Of(7)).size(), 1u);
    EXPECT_EQ(Tweens::Kill(TweenId::Of("nothing")), 0);

    std::vector<float> seen;
    // Virtual tweens need no object: the value goes only to the callback. Half a second gives 15
    // and 20, and the third frame adds no call.
    TweenVirtual::Float(10, 20, 0.5f, [&](float v) { seen.push_back(v); })->SetEase(Ease::Linear);
    int called = 0;
    TweenVirtual::DelayedCall(0.5f, [&] { ++called; });
    Frames(3);
    EXPECT_EQ(seen, (std::vector<float>{15, 20}));
    EXPECT_EQ(called, 1);
}
