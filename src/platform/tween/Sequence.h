// A sequence: tweens and callbacks placed on one timeline, played, looped, eased and
// controlled as one tween. A sequence may hold sequences.
//
// Placing: Append puts a tween at the current end, Join at the place of the last tween,
// interval or callback placed, Insert at a time; Prepend and PrependInterval shift everything
// placed so far. A tween's own delay moves its place; its loops must be finite (forever
// counts as once) and it may not be speed-based. Placing is only possible before the sequence
// starts, and only with tweens that have not started and belong to no other sequence.
//
// Playing: the tweens under the play head move with it, in place order going forward and in
// reverse order going back, so where two tweens write one value the later one wins going
// forward. A callback runs whenever the play head crosses its time: going forward when it
// reaches the time, going back when it leaves it. A tween inside a sequence reads its start value when the play head first reaches it,
// runs its own callbacks, and is controlled only through the sequence; killing the sequence
// ends it without its callbacks. The sequence's own ease (linear by default) bends the time
// of the whole timeline. Incremental loops count as restarting ones.
#pragma once

#include <memory>
#include <vector>

#include "platform/tween/Tween.h"

namespace Engine {

class Sequence final : public Tween {
public:
    Sequence();

    Sequence& Append(const std::shared_ptr<Tween>& tween);
    Sequence& Prepend(const std::shared_ptr<Tween>& tween);
    Sequence& Join(const std::shared_ptr<Tween>& tween);
    Sequence& Insert(float atPosition, const std::shared_ptr<Tween>& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(Callback fn);
    Sequence& PrependCallback(Callback fn);
    Sequence& InsertCallback(float atPosition, Callback fn);

    int itemCount() const { return static_cast<int>(items_.size()); }

protected:
    Applied ApplyAt(double loop, double time, Move move) override;
    void OnKilled() override;
    void ReleaseCallbacks() override;
    bool IsSequence() const override { return true; }

private:
    struct Item {
        double start;
        std::shared_ptr<Tween> tween;  // or a callback
        Callback callback;
    };
    bool CanPlace(const char* what, const std::shared_ptr<Tween>* tween);
    void Place(double at, std::shared_ptr<Tween> tween, Callback callback);
    void Shift(double seconds);
    // Moves the children from `from` to `to` seconds of one loop; false when the sequence
    // moved or died meanwhile.
    bool MoveChildren(double from, double to, Move move, unsigned serial);
    void RewindChildren();
    static double Span(const Tween& t) { return t.FullDuration(); }

    std::vector<Item> items_;
    double lastPlaced_ = 0;
    double head_ = -1;  // the timeline time last applied; -1 before the start
    double headLoop_ = 0;
};

}  // namespace Engine
