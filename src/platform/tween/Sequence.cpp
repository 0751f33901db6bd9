/*
 * Plays tweens and callbacks along one timeline. The placing methods ask CanPlace, then Place
 * makes the tween a child, keeps the items sorted by start and extends duration_, while
 * lastPlaced_ remembers where Join goes. When the sequence runs, ApplyAt turns its time into a
 * playhead and MoveChildren carries everything from head_ to there; a head_ of -1 means that not
 * even time 0 has been passed. User callbacks may kill or move the sequence in the middle of this,
 * so moveSerial_ is compared after each step that can run one.
 */
#include "platform/tween/Sequence.h"

#include <algorithm>
#include <cmath>

#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/Tweens.h"

namespace Engine {

namespace {
constexpr double kMaxSeconds = 1e9;

// A NaN fails the comparison and counts as 0, as negative times do.
double Seconds(float s) { return s >= 0 ? std::min<double>(s, kMaxSeconds) : 0.0; }
}  // namespace

// A linear ease keeps the playhead in step with time; another would shift the moments at which
// children begin.
Sequence::Sequence() { ease_ = Ease::Linear; }

bool Sequence::CanPlace(const char* what, const std::shared_ptr<Tween>* tween) {
    if (!active_) return false;
    if (started_) {
        Warn(std::string(what) + " after the sequence started is ignored");
        return false;
    }
    // Intervals and callbacks pass no pointer and need only the checks on the sequence; a pointer
    // to an empty tween is refused.
    if (!tween) return true;
    Tween* t = tween->get();
    if (!t) {
        Warn(std::string(what) + " of no tween is ignored");
        return false;
    }
    const char* refusal = nullptr;
    if (!t->active_) refusal = "it is dead";
    else if (t->parent_) refusal = "it is in a sequence already";
    else if (t->started_) refusal = "it has started already";
    // Climbs from this sequence through its parents, so a sequence cannot be placed in one it
    // already contains.
    for (const Tween* up = this; up && !refusal; up = up->parent_)
        if (up == t) refusal = "the sequence would hold itself";
    if (refusal) {
        Warn(std::string(what) + " of " + t->Describe() + " is ignored: " + refusal);
        return false;
    }
    return true;
}

void Sequence::Place(double at, std::shared_ptr<Tween> tween, Callback callback) {
    if (tween) {
        Tween& t = *tween;
        if (t.loops_ < 0) {
            Warn(t.Describe() + " loops forever, which a sequence cannot hold; it plays once");
            t.loops_ = 1;
        }
        if (auto* tw = dynamic_cast<Tweener*>(&t); tw && tw->isSpeedBased()) {
            Warn(t.Describe() + " is speed-based, which a sequence cannot place; its duration counts as seconds");
            tw->SetSpeedBased(false);
        }
        // The tween's delay becomes part of its place.
        at += t.delay_;
        // Cleared because the item's start now includes it: inserted at 2 with a delay of 0.5, the
        // tween starts at 2.5 and does not wait again.
        t.delay_ = 0;
        t.delayElapsed_ = 0;
        t.delayDone_ = true;
        t.parent_ = this;
        t.playing_ = false;
        TweenManager::Get().MarkDirty();
        // Only ever grows: a 2-second tween inserted at 1 leaves a 5-second sequence at 5.
        duration_ = std::min(kMaxSeconds, std::max(duration_, at + Span(t)));
    } else {
        duration_ = std::max(duration_, at);
    }
    // Kept in place order; among equal places, in the order placed.
    auto it = std::upper_bound(items_.begin(), items_.end(), at, [](double a, const Item& i) { return a < i.start; });
    items_.insert(it, Item{at, std::move(tween), std::move(callback)});
}

void Sequence::Shift(double seconds) {
    for (auto& i : items_) i.start += seconds;
    duration_ = std::min(kMaxSeconds, duration_ + seconds);
    lastPlaced_ += seconds;
}

Sequence& Sequence::Append(const std::shared_ptr<Tween>& tween) {
    if (!CanPlace("Append", &tween)) return *this;
    // Saved before Place extends duration_. Appending 2 seconds to a 3-second sequence leaves
    // lastPlaced_ at 3, so a following Join runs alongside.
    lastPlaced_ = duration_;
    Place(duration_, tween, nullptr);
    return *this;
}

Sequence& Sequence::Prepend(const std::shared_ptr<Tween>& tween) {
    if (!CanPlace("Prepend", &tween)) return *this;
    // Makes room for the delay too, since Place adds it to the start: delay 1 and span 2 push the
    // rest back by 3.
    Shift(tween->delay_ + Span(*tween));
    lastPlaced_ = 0;
    Place(0, tween, nullptr);
    return *this;
}

Sequence& Sequence::Join(const std::shared_ptr<Tween>& tween) {
    if (!CanPlace("Join", &tween)) return *this;
    Place(lastPlaced_, tween, nullptr);
    return *this;
}

Sequence& Sequence::Insert(float atPosition, const std::shared_ptr<Tween>& tween) {
    if (!CanPlace("Insert", &tween)) return *this;
    lastPlaced_ = Seconds(atPosition);
    Place(lastPlaced_, tween, nullptr);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (!CanPlace("AppendInterval", nullptr)) return *this;
    lastPlaced_ = duration_;
    duration_ = std::min(kMaxSeconds, duration_ + Seconds(seconds));
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (!CanPlace("PrependInterval", nullptr)) return *this;
    Shift(Seconds(seconds));
    lastPlaced_ = 0;
    return *this;
}

Sequence& Sequence::AppendCallback(Callback fn) {
    if (!CanPlace("AppendCallback", nullptr)) return *this;
    lastPlaced_ = duration_;
    Place(duration_, nullptr, std::move(fn));
    return *this;
}

Sequence& Sequence::PrependCallback(Callback fn) {
    if (!CanPlace("PrependCallback", nullptr)) return *this;
    lastPlaced_ = 0;
    Place(0, nullptr, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float atPosition, Callback fn) {
    if (!CanPlace("InsertCallback", nullptr)) return *this;
    lastPlaced_ = Seconds(atPosition);
    Place(lastPlaced_, nullptr, std::move(fn));
    return *this;
}

// Returns false when a callback killed the sequence or moved it again; the caller must then leave
// head_ alone, as the newer move has set it. Items are visited in start order going forward and in
// reverse going back.
bool Sequence::MoveChildren(double from, double to, Move move, unsigned serial) {
    if (to == from) return true;
    const bool callbacks = move != Move::Silent;
    const bool forward = to > from;
    const size_t n = items_.size();
    for (size_t k = 0; k < n; ++k) {
        Item& item = items_[forward ? k : n - 1 - k];
        if (!item.tween) {
            // Each crossing of the line between "before" and "at or after" its time counts once.
            bool crossed = forward ? (from < item.start && item.start <= to) : (to < item.start && item.start <= from);
            // A callback at 2 fires on the way from 1 to 2 but not again from 2 to 3; going back,
            // it fires from 2 to 1 and not from 3 to 2.
            if (crossed && callbacks && !Fire(item.callback, serial)) return false;
            continue;
        }
        Tween& child = *item.tween;
        if (!child.active_) continue;
        const double span = Span(child), end = item.start + span;
        if (forward) {
            if (item.start > to) continue;
            if (end <= from && child.complete_) continue;
            // Startup waits until the playhead reaches the child, after the items placed before it
            // have had their turn.
            if (!child.RunStartup()) continue;
            if (!child.playedOnce_) {
                // Set before the callback runs, so a move made from inside it does not announce
                // the start twice.
                child.playedOnce_ = true;
                if (callbacks) child.FireExtra(&Extras::onStart, child.moveSerial_);
                if (!active_ || serial != moveSerial_) return false;
            }
            // A step past the end hands over the exact span, so a long frame still lands the child
            // on its end.
            if (to >= end) child.MoveTo(span, move, true);
            else child.MoveTo(to - item.start, move);
        } else {
            // Children not yet reached have nothing to undo. For the others, a playhead before
            // their start is held at 0, which puts them back at their beginning.
            if (item.start >= from || !child.started_) continue;
            child.MoveTo(std::max(0.0, to - item.start), move);
        }
        if (!active_ || serial != moveSerial_) return false;
    }
    return true;
}

void Sequence::RewindChildren() {
    // Runs last to first, so when several children drive one value, the earliest child's start is
    // written last and stands.
    for (size_t k = items_.size(); k-- > 0;) {
        Tween* child = items_[k].tween.get();
        if (!child || !child->active_ || !child->started_) continue;
        child->MoveTo(0, Move::Silent);
        // Otherwise MoveChildren could take the child for finished and skip it in the next loop.
        child->complete_ = false;
    }
}

Tween::Applied Sequence::ApplyAt(double loop, double time, Move move) {
    const unsigned serial = moveSerial_;
    const double t = duration_ > 0 ? std::clamp(static_cast<double>(EasedAt(time)) * duration_, 0.0, duration_) : 0.0;
    if (head_ >= 0 && loop != headLoop_) {
        // Finish the loop that was playing in its own direction, then begin the new one.
        const bool yoyo = loopType_ == LoopType::Yoyo;
        const bool wasMirrored = yoyo && std::fmod(headLoop_, 2) == 1;
        const bool goingUp = loop > headLoop_;
        // A yoyo going from loop 0 to 1 finishes at duration_, from 1 to 2 at 0, and stepping back
        // from 1 to 0 at duration_ again.
        const double oldEnd = (wasMirrored == goingUp) ? 0.0 : duration_;
        if (!MoveChildren(head_, oldEnd, move, serial)) return Applied::Ok;
        if (yoyo) {
            // The next yoyo loop sets out from the end just reached, so no child needs rewinding.
            head_ = oldEnd;
        } else {
            RewindChildren();
            if (!active_ || serial != moveSerial_) return Applied::Ok;
            // Starting below 0 lets callbacks placed at 0 fire in the new loop as well.
            head_ = goingUp ? -1 : duration_;
            if (!goingUp) {
                // Back into an earlier loop of a restarting sequence: its children stand at its end.
                for (auto& item : items_)
                    if (item.tween && item.tween->active_ && item.tween->RunStartup())
                        item.tween->MoveTo(Span(*item.tween), Move::Silent, true);
            }
        }
    }
    headLoop_ = loop;
    if (!MoveChildren(head_, t, move, serial)) return Applied::Ok;
    head_ = t;
    // A silent return to the very start (a rewind) lets the callbacks at 0 run again.
    if (move == Move::Silent && t == 0 && loop == 0) head_ = -1;
    return Applied::Ok;
}

void Sequence::OnKilled() {
    for (auto& item : items_)
        if (item.tween) item.tween->Die(false);
}

// Emptying the functions also lets go of whatever they captured, in the items as well as in the
// children.
void Sequence::ReleaseCallbacks() {
    Tween::ReleaseCallbacks();
    for (auto& item : items_) {
        item.callback = nullptr;
        if (item.tween) item.tween->ReleaseCallbacks();
    }
}

}  // namespace Engine
