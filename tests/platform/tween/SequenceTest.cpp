/*
 * Checks how sequences place tweens, intervals and callbacks on one timeline and drive them. A
 * sequence is filled before its first step; from then on it owns its children, moves them with its
 * play head in both directions, and takes them with it when it dies. The children write plain
 * floats in the fixture, and the recorded events show the order of callbacks. One frame is a
 * quarter second, so the times in each layout can be counted in frames.
 */
#include <gtest/gtest.h>

#include "platform/tween/Sequence.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/TweenFixture.h"

using namespace Engine;
using Events = std::vector<std::string>;

namespace {

class SequenceTest : public Tovela::Test::TweenTest {
protected:
    float a = 0, b = 0;
    // The start value is read through the getter when the tween begins, not here, so a later move
    // of the same float carries on from where the earlier one left it. The float must outlive the
    // tween, since both lambdas keep a reference to it.
    std::shared_ptr<Tweener> Move(float& x, float end, float duration) {
        auto t = Tweens::To([&x] { return x; }, [&x](float v) { x = v; }, end, duration);
        t->SetEase(Ease::Linear);
        return t;
    }
};

}  // namespace

TEST_F(SequenceTest, AppendJoinInsertIntervalsAndCallbacksKeepTheirTimes) {
    auto s = Tweens::Sequence();
    // Append places at the end of the whole sequence, Join at the start of the last added tween.
    // The joined tween lasts until 1, so the interval begins at 1 and not at 0.5. InsertCallback
    // takes an absolute time and leaves the length alone.
    s->AppendCallback(Note("at 0"))
        .Append(Move(a, 1, 0.5f))                    // 0 … 0.5
        .Join(Move(b, 2, 1))                         // 0 … 1
        .AppendInterval(0.5f)                        // 1 … 1.5
        .Append(Move(a, 3, 0.5f))                    // 1.5 … 2: starts from where the first left a
        .InsertCallback(0.75f, Note("at 0.75"))
        .OnComplete(Note("complete"));
    EXPECT_FLOAT_EQ(s->Duration(), 2);
    Frames(1);
    EXPECT_EQ(events, (Events{"at 0"}));
    EXPECT_FLOAT_EQ(a, 0.5f);
    EXPECT_FLOAT_EQ(b, 0.5f);
    Frames(2);
    EXPECT_EQ(events, (Events{"at 0", "at 0.75"}));
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 1.5f);
    Frames(3);  // 1.5: the interval is over, the second move starts
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 2);
    Frames(2);
    EXPECT_FLOAT_EQ(a, 3);
    EXPECT_EQ(events, (Events{"at 0", "at 0.75", "complete"}));
    EXPECT_FALSE(s->IsActive());
}

TEST_F(SequenceTest, PrependShiftsAndADelayMovesItsTween) {
    auto s = Tweens::Sequence();
    // Each prepend pushes what is already there later: a runs at 0 to 0.5, then 0.25 to 0.75, and
    // at last 0.5 to 1, with b at 0 to 0.25.
    s->Append(Move(a, 1, 0.5f)).PrependInterval(0.25f).Prepend(Move(b, 1, 0.25f));
    auto late = Move(b, 5, 0.25f);
    late->SetDelay(0.5f);
    // The delay is part of the room the tween takes, so it moves b only from 1.5 to 1.75.
    s->Append(late);  // at 1.0 + 0.5
    EXPECT_FLOAT_EQ(s->Duration(), 1.75f);
    Frames(1);
    EXPECT_FLOAT_EQ(b, 1);
    EXPECT_EQ(a, 0);
    Frames(3);
    EXPECT_FLOAT_EQ(a, 1);
    Frames(2);
    EXPECT_FLOAT_EQ(b, 1);
    Frames(1);
    EXPECT_FLOAT_EQ(b, 5);
}

TEST_F(SequenceTest, NestedSequencesAndYoyoLoopsRunTheirChildrenBothWays) {
    auto inner = Tweens::Sequence();
    inner->Append(Move(a, 1, 0.5f)).AppendCallback(Note("inner end"));
    auto outer = Tweens::Sequence();
    // One pass lasts 0.25 + 0.5 + 0.25 = 1 second, so the two passes take eight frames. The inner
    // callback sits at 0.75 of the outer time.
    outer->AppendInterval(0.25f).Append(inner).Append(Move(b, 1, 0.25f)).SetLoops(2, LoopType::Yoyo);
    outer->OnStepComplete(Note("loop"));
    std::vector<std::pair<float, float>> seen;
    for (int f = 0; f < 8; ++f) {
        Frames(1);
        seen.push_back({a, b});
    }
    EXPECT_EQ(seen, (std::vector<std::pair<float, float>>{
                        {0, 0}, {0.5f, 0}, {1, 0}, {1, 1}, {1, 0}, {0.5f, 0}, {0, 0}, {0, 0}}));
    // The inner callback runs when the play head passes it going out and coming back.
    EXPECT_EQ(events, (Events{"inner end", "loop", "inner end", "loop"}));
    EXPECT_FALSE(outer->IsActive());
    // A nested sequence has no life of its own and ends with the outer one.
    EXPECT_FALSE(inner->IsActive());
}

TEST_F(SequenceTest, RestartingLoopsRewindTheChildrenAndRerunTheirCallbacks) {
    auto s = Tweens::Sequence();
    // Three loops of half a second fill the six frames, and the callback at 0 runs at the start of
    // each.
    s->AppendCallback(Note("begin")).Append(Move(a, 1, 0.5f)).SetLoops(3);
    Frames(6);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_EQ(events, (Events{"begin", "begin", "begin"}));
    // Rewound, the callback at 0 runs again on the next play.
    auto r = Tweens::Sequence();
    events.clear();
    // The sequence is one second long, so it is still half way when it is rewound below.
    r->AppendCallback(Note("again")).Append(Move(b, 1, 1)).SetAutoKill(false);
    Frames(2);
    r->Rewind();
    EXPECT_EQ(b, 0);
    r->Play();
    Frames(1);
    EXPECT_EQ(events, (Events{"again", "again"}));
}

TEST_F(SequenceTest, ChildrenAreControlledOnlyThroughTheirSequence) {
    Log::Capture log;
    auto child = Move(a, 1, 1);
    auto s = Tweens::Sequence();
    s->Append(child);
    // A child killed on its own would leave a hole in the timeline, so the call is refused and
    // logged, and the child stays active.
    child->Kill();
    EXPECT_TRUE(child->IsActive());
    EXPECT_TRUE(Tovela::Test::Logged(*log, "Kill is refused: the tween is inside a sequence"));
    auto other = Tweens::Sequence();
    other->Append(child);  // already placed
    other->Append(other);  // itself
    EXPECT_EQ(other->itemCount(), 0);
    Frames(1);
    // This tween never gets a frame before it is killed, so b is still 0 for the last part of the
    // test.
    auto refused = Move(b, 1, 1);
    s->Append(refused);  // too late: the sequence has started; the tween plays on its own
    EXPECT_EQ(s->itemCount(), 1);
    EXPECT_TRUE(refused->IsPlaying());
    refused->Kill();
    s->Kill();
    EXPECT_FALSE(child->IsActive());
    // Callbacks of a sequence may kill it from inside a child's step.
    auto t = Move(b, 1, 1);
    auto killer = Tweens::Sequence();
    killer->Append(t);
    // The update call comes after the value is written, so b keeps the 0.25 of the one step taken
    // before the kill.
    t->OnUpdate([&] { killer->Kill(); });
    Frames(3);
    EXPECT_FALSE(killer->IsActive());
    EXPECT_FLOAT_EQ(b, 0.25f);
}
