/*
 * Drives one tween from its settings to its end. Advance takes a frame's seconds, uses up the
 * delay, runs the startup once, fires the first callbacks and moves the play head; Rewind,
 * Complete and Goto move it through MoveTo too. A move turns the position into a loop and a time
 * within it, has ApplyAt write the value, then fires callbacks. Each move takes a new moveSerial_,
 * so code that has just run a callback can tell that it moved or killed the tween, and stops. Die
 * ends the tween, and later control calls on it do nothing.
 */
#include "platform/tween/Tween.h"

#include <climits>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "platform/engine/Log.h"
#include "platform/tween/EaseFactory.h"
#include "platform/tween/EaseManager.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenParams.h"
#include "platform/tween/Tweens.h"

namespace Engine {

namespace {

int nextSerial = 0;

// The longest span any tween time may take: far beyond any real use, small enough that sums of
// positions keep their precision.
constexpr double kMaxSeconds = 1e9;

}  // namespace

std::string TweenId::Describe() const {
    switch (kind) {
        case Kind::Number: return std::to_string(number);
        case Kind::Text: return "\"" + text + "\"";
        case Kind::Object: return "an object";
        case Kind::None: break;
    }
    return {};
}

Tween::Tween() : serial_(++nextSerial) {
    ease_ = Tweens::defaultEaseType;
    // A custom ease cannot be a default, as a new tween has no function to go with it.
    if (!EaseManager::IsKnown(static_cast<int>(ease_)) || ease_ == Ease::Unset || ease_ == Ease::INTERNAL_Custom)
        ease_ = Ease::OutQuad;
    overshoot_ = Tweens::defaultEaseOvershootOrAmplitude;
    period_ = Tweens::defaultEasePeriod;
    autoKill_ = Tweens::defaultAutoKill;
    loopType_ = Tweens::defaultLoopType;
    updateType_ = Tweens::defaultUpdateType;
    independent_ = Tweens::defaultTimeScaleIndependent;
}

Tween::~Tween() = default;

const TweenId& Tween::id() const {
    static const TweenId none;
    return extras_ ? extras_->id : none;
}

std::string Tween::Describe() const {
    std::string s = "tween #" + std::to_string(serial_);
    if (id().kind != TweenId::Kind::None) s += " (id " + id().Describe() + ")";
    if (const Object* t = target()) s += " on \"" + t->name() + "\"";
    return s;
}

void Tween::Warn(const std::string& text) const {
    if (Tweens::logBehaviour == LogBehaviour::ErrorsOnly) return;
    Log::Warning("Tweens: " + Describe() + ": " + text);
}

// A dead tween refuses quietly, since holding on to one that has ended is normal; one inside a
// sequence refuses with a warning.
bool Tween::CanControl(const char* what) const {
    if (!active_) return false;
    if (parent_) {
        Warn(std::string(what) + " is refused: the tween is inside a sequence, which controls it");
        return false;
    }
    return true;
}

// ---- settings ----

Tween& Tween::SetId(int64_t id) {
    X().id = TweenId::Of(id);
    return *this;
}
Tween& Tween::SetId(std::string id) {
    X().id = TweenId::Of(std::move(id));
    return *this;
}
Tween& Tween::SetId(const Object* id) {
    X().id = TweenId::Of(id);
    return *this;
}

Tween& Tween::SetTarget(Object* target) {
    target_ = target;
    // Kept apart from the reference itself, so that Advance can tell a target that has gone from
    // one that was never set.
    hasTarget_ = target != nullptr;
    targetInAccess_ = false;
    return *this;
}

Tween& Tween::SetAutoKill(bool autoKill) {
    autoKill_ = autoKill;
    return *this;
}

Tween& Tween::SetLoops(int loops) { return SetLoops(loops, loopType_); }

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (started_) {
        Warn("SetLoops after the tween started is ignored");
        return *this;
    }
    if (static_cast<int>(type) < 0 || static_cast<int>(type) > 2) {
        Warn("loop type " + std::to_string(static_cast<int>(type)) + " is unknown; Restart is used");
        type = LoopType::Restart;
    }
    // Any negative count means forever and is stored as -1; 0 counts as one loop.
    loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
    // Inside a sequence a tween needs a finite length, so forever becomes one loop.
    if (parent_ && loops_ < 0) loops_ = 1;
    loopType_ = type;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (!(seconds >= 0)) {
        if (seconds < 0 || std::isnan(seconds)) Warn("a delay of " + std::to_string(seconds) + " s counts as 0");
        seconds = 0;
    }
    delay_ = std::min<double>(seconds, kMaxSeconds);
    // Waiting already done still counts: after 0.5 s, a new delay of 2 s leaves 1.5 s to wait.
    // Once the tween has started, a new delay does not hold it back unless a rewind has put the
    // delay back.
    if (!started_ && delayElapsed_ < delay_) delayDone_ = false;
    return *this;
}

Tween& Tween::SetEase(Ease ease) {
    int n = static_cast<int>(ease);
    if (!EaseManager::IsKnown(n)) {
        Warn("ease " + std::to_string(n) + " is not an ease number; the default ease is used");
        ease = Ease::Unset;
    }
    // The custom ease number is valid only while a function is stored; without one it is treated
    // like Unset.
    if (ease == Ease::Unset || (ease == Ease::INTERNAL_Custom && !(extras_ && extras_->customEase))) {
        ease = Tweens::defaultEaseType;
        if (!EaseManager::IsKnown(static_cast<int>(ease)) || ease == Ease::Unset || ease == Ease::INTERNAL_Custom)
            ease = Ease::OutQuad;
    }
    // Choosing a built-in ease lets go of the custom function and whatever it captured.
    if (ease != Ease::INTERNAL_Custom && extras_) extras_->customEase = nullptr;
    ease_ = ease;
    return *this;
}

Tween& Tween::SetEase(Ease ease, float overshootOrAmplitude) {
    SetEase(ease);
    overshoot_ = std::isfinite(overshootOrAmplitude) ? overshootOrAmplitude : Tweens::defaultEaseOvershootOrAmplitude;
    return *this;
}

Tween& Tween::SetEase(Ease ease, float amplitude, float period) {
    SetEase(ease, amplitude);
    period_ = std::isfinite(period) ? period : 0.f;
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) { return SetEase(EaseFactory::FromCurve(curve)); }

Tween& Tween::SetEase(EaseFunction ease) {
    if (!ease) return SetEase(Ease::Unset);
    X().customEase = std::move(ease);
    ease_ = Ease::INTERNAL_Custom;
    return *this;
}

Tween& Tween::SetUpdate(bool isIndependentUpdate) { return SetUpdate(updateType_, isIndependentUpdate); }

Tween& Tween::SetUpdate(UpdateType type, bool isIndependentUpdate) {
    if (static_cast<int>(type) < 0 || static_cast<int>(type) > 3) {
        Warn("update type " + std::to_string(static_cast<int>(type)) + " is unknown; Normal is used");
        type = UpdateType::Normal;
    }
    updateType_ = type;
    independent_ = isIndependentUpdate;
    return *this;
}

Tween& Tween::SetTimeScale(float scale) {
    // Written as a negated comparison so that NaN also ends up as 0. At scale 0 the tween still
    // counts as playing, but its steps are 0 s long.
    if (!(scale >= 0)) {
        Warn("a time scale of " + std::to_string(scale) + " counts as 0");
        scale = 0;
    }
    timeScale_ = std::min(scale, 1e6f);
    return *this;
}

Tween& Tween::SetAs(const Tween& other) {
    if (&other == this) return *this;
    ease_ = other.ease_;
    overshoot_ = other.overshoot_;
    period_ = other.period_;
    // Goes through the setter, so a tween that has already started keeps its own loops, and
    // forever still becomes one loop inside a sequence.
    SetLoops(other.loops_, other.loopType_);
    SetDelay(other.Delay());
    updateType_ = other.updateType_;
    independent_ = other.independent_;
    timeScale_ = other.timeScale_;
    autoKill_ = other.autoKill_;
    target_ = other.target_;
    hasTarget_ = other.hasTarget_;
    targetInAccess_ = false;
    onUpdate_ = other.onUpdate_;
    // The extras hold the id, the custom ease and the callbacks other than onUpdate, so all of
    // these are replaced, and dropped when the other tween has none. A copied custom ease number
    // needs its function from here.
    if (other.extras_) X() = *other.extras_;
    else extras_.reset();
    return *this;
}

Tween& Tween::SetAs(const TweenParams& p) {
    p.ApplyTo(*this);
    return *this;
}

Tween& Tween::OnStart(Callback fn) { X().onStart = std::move(fn); return *this; }
Tween& Tween::OnPlay(Callback fn) { X().onPlay = std::move(fn); return *this; }
Tween& Tween::OnPause(Callback fn) { X().onPause = std::move(fn); return *this; }
Tween& Tween::OnRewind(Callback fn) { X().onRewind = std::move(fn); return *this; }
Tween& Tween::OnUpdate(Callback fn) { onUpdate_ = std::move(fn); return *this; }
Tween& Tween::OnStepComplete(Callback fn) { X().onStepComplete = std::move(fn); return *this; }
Tween& Tween::OnComplete(Callback fn) { X().onComplete = std::move(fn); return *this; }
Tween& Tween::OnKill(Callback fn) { X().onKill = std::move(fn); return *this; }

// ---- state ----

double Tween::FullDuration() const {
    if (duration_ <= 0) return 0;
    // Callers must expect infinity for a tween that loops forever; 2 s with 3 loops gives 6.
    return loops_ < 0 ? INFINITY : duration_ * loops_;
}

float Tween::Elapsed(bool includeLoops) const {
    if (includeLoops || duration_ <= 0) return static_cast<float>(position_);
    // At the end the remainder below would be 0: position 6 with 2 s loops is exactly 3 loops. The
    // full loop length is returned instead; position 5 gives 1.
    if (complete_) return static_cast<float>(duration_);
    return static_cast<float>(position_ - std::floor(position_ / duration_) * duration_);
}

float Tween::Duration(bool includeLoops) const {
    return static_cast<float>(includeLoops ? FullDuration() : duration_);
}

float Tween::ElapsedPercentage(bool includeLoops) const {
    double whole = includeLoops ? FullDuration() : duration_;
    // With no finite whole to measure against, an endless tween reports its progress within the
    // current loop, and one without duration is either 0 or 1.
    if (!(whole > 0) || std::isinf(whole)) return complete_ ? 1.f : (duration_ > 0 ? Elapsed(false) / Duration(false) : 0.f);
    return static_cast<float>(Elapsed(includeLoops) / whole);
}

// The count is kept as a double and capped first, because converting a double beyond the int range
// is undefined.
int Tween::CompletedLoops() const { return loopsDone_ >= INT_MAX ? INT_MAX : static_cast<int>(loopsDone_); }

namespace {
// A custom ease that threw, told apart from a setter that did.
struct EaseFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};
}  // namespace

float Tween::EasedAt(double time) const {
    if (ease_ == Ease::INTERNAL_Custom && extras_ && extras_->customEase) {
        float v;
        try {
            v = extras_->customEase(static_cast<float>(time), static_cast<float>(duration_), overshoot_, period_);
        } catch (const EaseFailure&) {
            throw;
        } catch (const std::exception& e) {
            throw EaseFailure(e.what());
        }
        // A NaN or infinite result counts as 0, so it never reaches the value being written.
        return std::isfinite(v) ? v : 0.f;
    }
    return EaseManager::Evaluate(ease_, static_cast<float>(time), static_cast<float>(duration_), overshoot_, period_);
}

// ---- the play head ----

bool Tween::FireNow(Callback& slot, unsigned moveSerial) {
    // Moved out while it runs, so the callback may replace itself, or kill the tween and have
    // its callbacks dropped, without destroying the function that is running.
    Callback fn = std::move(slot);
    // Moving out need not leave the slot empty, and the check after the call takes a filled slot
    // for a new callback set while this one ran.
    slot = nullptr;
    try {
        fn();
    } catch (const std::exception& e) {
        Log::Error("Tweens: " + Describe() + ": a callback failed: " + e.what());
    }
    // The callback goes back for its next use unless it was replaced or the callbacks were
    // released meanwhile.
    if (!slot && !released_) slot = std::move(fn);
    // False tells the caller that the callback killed or moved the tween, so the rest of its own
    // step is out of date.
    return active_ && moveSerial == moveSerial_;
}

Tween::Applied Tween::ApplyGuarded(double loop, double time, Move move) {
    try {
        return ApplyAt(loop, time, move);
    } catch (const EaseFailure& e) {
        Log::Error("Tweens: " + Describe() + ": its custom ease failed: " + e.what() + "; the tween is killed");
        return Applied::Failed;
    } catch (const std::exception& e) {
        Log::Error("Tweens: " + Describe() + ": its setter failed: " + e.what() + "; the tween is killed");
        return Applied::Failed;
    }
}

bool Tween::RunStartup() {
    if (started_) return true;
    // Set before Startup runs, so a failed or re-entered startup is not tried a second time.
    started_ = true;
    bool ok = false;
    try {
        ok = Startup();
    } catch (const std::exception& e) {
        Log::Error("Tweens: " + Describe() + ": reading the start value failed: " + e.what() + "; the tween is killed");
    }
    if (!ok) Die(true);
    return ok;
}

void Tween::Advance(double seconds) {
    if (!active_ || !playing_) return;
    // When targetInAccess_ is set this check is skipped, and a lost target shows up as TargetGone
    // from ApplyAt instead.
    if (hasTarget_ && !targetInAccess_ && !target_.Get()) {
        // The target is gone: end without a word, as often as that happens.
        Die(true);
        return;
    }
    double step = seconds * timeScale_;
    if (!(step >= 0)) step = 0;
    if (!delayDone_) {
        delayElapsed_ += step;
        if (delayElapsed_ < delay_) return;
        // Time beyond the delay goes into the movement: with a delay of 1 s, 0.9 s waited and a
        // step of 0.3 s, the tween moves 0.2 s in this same frame.
        step = delayElapsed_ - delay_;
        delayElapsed_ = delay_;
        delayDone_ = true;
    }
    // Taken before the callbacks, so a Goto made in onStart or onPlay ends this Advance rather
    // than having the step added on top.
    const unsigned serial = moveSerial_;
    if (!RunStartup()) return;
    if (!playedOnce_) {
        playedOnce_ = true;
        // Pausing does not change the serial, so playing_ is checked as well.
        if (!FireExtra(&Extras::onStart, serial) || !playing_) return;
    }
    if (playPending_) {
        // Cleared before the call, so a pause and play inside the callback can ask for another
        // onPlay.
        playPending_ = false;
        if (!FireExtra(&Extras::onPlay, serial) || !playing_) return;
    }
    // The common step: one loop, forward, not reaching the end. The same as MoveTo, without
    // what only loops, ends and jumps need.
    if (loops_ == 1 && !backwards_ && !complete_ && duration_ > 0 && position_ + step < duration_) {
        const unsigned moved = ++moveSerial_;
        position_ += step;
        const Applied applied = ApplyGuarded(0, position_, Move::Advance);
        if (applied != Applied::Ok) {
            // Inside a sequence a lost target only skips the write and leaves the tween to its
            // parent; a failure kills it in either case.
            if (applied == Applied::Failed || !parent_) Die(true);
            return;
        }
        applied_ = true;
        Fire(onUpdate_, moved);
        return;
    }
    MoveTo(position_ + (backwards_ ? -step : step), Move::Advance);
}

// The target is the position in seconds over all loops. With 2 s loops played 3 times, 5 gives
// loop 2 at time 1. For 6 the division gives loop 3 at time 0, which is turned back into loop 2 at
// time 2 with 3 loops done. A forced end ignores the target.
void Tween::MoveTo(double target, Move move, bool forceEnd) {
    const unsigned serial = ++moveSerial_;
    const double dur = duration_;
    const bool forever = loops_ < 0;
    // Catches NaN as well as a backward step that passes the start.
    if (!(target >= 0)) target = 0;
    double loop = 0, time = 0, loopsDone = 0;
    bool atEnd;
    if (dur <= 0) {
        // No duration: every loop happens at once and the end value stands.
        atEnd = forceEnd || target > 0;
        loopsDone = atEnd ? (forever ? 1 : loops_) : 0;
        loop = atEnd ? loopsDone - 1 : 0;
        time = atEnd ? dur : 0;
        // Loop 0 is never mirrored, so a yoyo tween with an even loop count does not land on its
        // start value here.
        if (loopType_ == LoopType::Yoyo) loop = 0;
        target = 0;
    } else {
        const double full = FullDuration();
        // An endless tween has no last loop, so it completes at the end of the current one:
        // position 3 with 2 s loops goes to 4.
        if (forceEnd) target = forever ? (std::floor(position_ / dur) + 1) * dur : full;
        else target = std::min(target, kMaxSeconds * std::max(1, loops_));
        atEnd = forceEnd || (!forever && target >= full);
        if (atEnd && !forever) target = full;
        if (loops_ == 1) {
            time = target;  // loop 0 and no loop passed, unless at the end
        } else {
            loop = std::floor(target / dur);
            time = target - loop * dur;
            loopsDone = loop;
        }
        if (atEnd && loops_ == 1) {
            loopsDone = 1;
        } else if (atEnd) {
            // The end of the last loop, not the start of one after it.
            loop -= 1;
            time = dur;
        }
    }
    const bool loopsChanged = loopsDone != loopsDone_;
    // The state is stored before the value is applied, so setters and callbacks that ask the tween
    // see the new position.
    position_ = target;
    loopsDone_ = loopsDone;
    complete_ = atEnd;
    // Odd yoyo loops run back: 0.5 s into loop 1 of a 2 s tween applies time 1.5.
    const bool mirrored = loopType_ == LoopType::Yoyo && std::fmod(loop, 2) == 1;
    const double applyTime = mirrored ? dur - time : time;

    const Applied applied = ApplyGuarded(loop, applyTime, move);
    if (applied == Applied::Failed || (applied == Applied::TargetGone && !parent_)) {
        Die(true);
        return;
    }
    // The setter is outside code too and may have killed or moved the tween.
    if (!active_ || serial != moveSerial_) return;
    applied_ = applied == Applied::Ok;

    const bool callbacks = move != Move::Silent;
    if (callbacks && !Fire(onUpdate_, serial)) return;
    if (callbacks && loopsChanged && !FireExtra(&Extras::onStepComplete, serial)) return;
    if (atEnd) {
        // Cleared before onComplete, so a Restart made there stands; the new serial then also
        // makes this move return before the auto-kill.
        playing_ = false;
        if (callbacks && !FireExtra(&Extras::onComplete, serial)) return;
        // A tween inside a sequence stays alive at its end, because the play head may come back
        // over it.
        if (autoKill_ && !parent_) Die(true);
        return;
    }
    // Only playing back to the start stops here and counts as a rewind; a jump to 0 does not.
    if (backwards_ && position_ <= 0 && move == Move::Advance) {
        playing_ = false;
        if (callbacks) FireExtra(&Extras::onRewind, serial);
    }
}

void Tween::Die(bool withCallbacks) {
    if (!active_) return;
    // Cleared first, so a Kill from inside onKill, or any second Die, returns at once and the
    // callback fires a single time.
    active_ = false;
    playing_ = false;
    OnKilled();
    TweenManager::Get().MarkDirty();
    if (withCallbacks) FireExtra(&Extras::onKill, moveSerial_);
}

void Tween::ReleaseCallbacks() {
    // Tells FireNow not to put back a callback that is running at this moment.
    released_ = true;
    onUpdate_ = nullptr;
    if (!extras_) return;
    // The id stays: a dead tween still tells who it was in logs.
    TweenId id = std::move(extras_->id);
    *extras_ = Extras();
    extras_->id = std::move(id);
}

// ---- control ----

void Tween::Play() {
    if (!CanControl("Play")) return;
    // A completed tween has nowhere to go forward, but it can play backwards from its end.
    if (playing_ || (complete_ && !backwards_)) return;
    playing_ = true;
    // onPlay is not fired here but by the next Advance that gets past the delay.
    playPending_ = true;
}

void Tween::Pause() {
    if (!CanControl("Pause")) return;
    if (!playing_) return;
    TweenManager::Busy busy;
    // Keeps the tween alive to the end of this method even if the callback drops the last other
    // reference. The tween must therefore be owned by a shared_ptr.
    auto keep = shared_from_this();
    playing_ = false;
    FireExtra(&Extras::onPause, moveSerial_);
}

void Tween::TogglePause() {
    if (IsPlaying()) Pause();
    else Play();
}

void Tween::PlayForward() {
    if (!CanControl("PlayForward")) return;
    backwards_ = false;
    Play();
}

void Tween::PlayBackwards() {
    if (!CanControl("PlayBackwards")) return;
    backwards_ = true;
    // At the start only the direction changes, as there is nothing to play back.
    if (position_ <= 0) return;
    if (!playing_) {
        playing_ = true;
        playPending_ = true;
    }
}

void Tween::Rewind(bool includeDelay) {
    if (!CanControl("Rewind")) return;
    TweenManager::Busy busy;
    auto keep = shared_from_this();
    // Read before the move below resets both, so that onRewind fires only if the tween had left
    // its start.
    const bool moved = position_ > 0 || complete_;
    playing_ = false;
    backwards_ = false;
    if (includeDelay) {
        delayElapsed_ = 0;
        delayDone_ = delay_ <= 0;
    }
    // A tween that never started has not read its start value, so there is nothing to write back.
    if (started_) MoveTo(0, Move::Silent);
    complete_ = false;
    if (active_ && moved) FireExtra(&Extras::onRewind, moveSerial_);
}

void Tween::Restart(bool includeDelay) {
    if (!CanControl("Restart")) return;
    TweenManager::Busy busy;
    auto keep = shared_from_this();
    Rewind(includeDelay);
    // The rewind may have killed the tween, through a failing setter or its onRewind callback.
    if (!active_) return;
    playing_ = true;
    // onPlay fires again after a restart, while onStart does not, because playedOnce_ stays set.
    playPending_ = true;
}

void Tween::Complete(bool withCallbacks) {
    if (!CanControl("Complete") || complete_) return;
    TweenManager::Busy busy;
    auto keep = shared_from_this();
    delayDone_ = true;
    delayElapsed_ = delay_;
    // A tween completed before its first frame still needs its start value read before the end can
    // be applied.
    if (!RunStartup()) return;
    MoveTo(position_, withCallbacks ? Move::Jump : Move::Silent, true);
}

void Tween::Kill(bool complete) {
    if (!CanControl("Kill")) return;
    TweenManager::Busy busy;
    auto keep = shared_from_this();
    if (complete) Complete(true);
    // Does nothing if completing has already killed the tween through auto-kill; otherwise it ends
    // it even if onComplete restarted it.
    Die(true);
}

void Tween::Goto(float position, bool andPlay) {
    if (!CanControl("Goto")) return;
    TweenManager::Busy busy;
    auto keep = shared_from_this();
    delayDone_ = true;
    delayElapsed_ = delay_;
    if (!RunStartup()) return;
    // Stopped before the move, so without andPlay the tween stays paused at the new position,
    // unless a callback of the move starts it again.
    playing_ = false;
    MoveTo(position, Move::Jump);
    if (active_ && andPlay && !complete_) {
        playing_ = true;
        playPending_ = true;
    }
}

}  // namespace Engine
