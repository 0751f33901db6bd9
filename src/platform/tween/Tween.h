// A tween: something that changes over time (one value, or a sequence of tweens) with an ease,
// loops, a delay and callbacks, advanced by the frame loop's tween phase.
//
// Lifetime. A tween is created playing (unless the auto-play setting says otherwise), runs
// its delay, reads its start value on its first advance after the delay, and dies when it
// completes (unless auto-kill is off) or is killed. Handles (`std::shared_ptr<Tween>`) stay
// valid after death: a dead tween reads as inactive and ignores control calls. A tween holds
// its target only weakly: once the target is destroyed the tween stops writing and is killed
// quietly on its next advance.
//
// Timing. On its first advance a tween takes the whole frame time of that frame, whatever
// part of the frame it was created in; tweens created while the tween phase runs wait for the
// next frame. With the stepped clock every value is a pure function of the settings and the
// frames.
//
// Callbacks run in this order within one advance: OnStart (once, on the first advance after
// the delay), OnPlay (on that advance and after every Play that resumes a paused tween),
// OnUpdate, OnStepComplete (a loop ended; once per advance however many loops ended),
// OnComplete, OnKill. A callback may create, kill, complete or rewind any tween, itself
// included: the advance that called it stops there.
//
// Not thread-safe: main thread only, like the engine.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Object.h"
#include "platform/engine/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenTypes.h"

namespace Engine {

class Sequence;
struct TweenParams;

// A tween's id: a number, a text or an object, matched by value by `Tweens::Kill(id)` and
// the other calls by id.
struct TweenId {
    enum class Kind : uint8_t { None, Number, Text, Object };
    Kind kind = Kind::None;
    int64_t number = 0;
    std::string text;
    const void* object = nullptr;

    static TweenId Of(int64_t n) { return {Kind::Number, n, {}, nullptr}; }
    static TweenId Of(std::string s) { return {Kind::Text, 0, std::move(s), nullptr}; }
    static TweenId Of(const Object* o) { return o ? TweenId{Kind::Object, 0, {}, o} : TweenId{}; }
    bool operator==(const TweenId&) const = default;
    std::string Describe() const;
};

class Tween : public std::enable_shared_from_this<Tween> {
public:
    using Callback = std::function<void()>;

    virtual ~Tween();
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // ---- settings; each returns the tween so calls chain ----

    Tween& SetId(int64_t id);
    Tween& SetId(std::string id);
    Tween& SetId(const Object* id);
    // Held weakly: calls by target find the tween, and a destroyed target ends it.
    Tween& SetTarget(Object* target);
    // Kill on completion (the default) or stay at the end, paused, for a restart.
    Tween& SetAutoKill(bool autoKill = true);
    // -1 loops forever. A loop count of 0 counts as 1. Ignored once the tween has started.
    Tween& SetLoops(int loops);
    Tween& SetLoops(int loops, LoopType type);
    // Seconds before the first advance; not a number or negative counts as 0.
    Tween& SetDelay(float seconds);
    // Ease by number; numbers outside the list use the default ease, with a warning.
    Tween& SetEase(Ease ease);
    Tween& SetEase(Ease ease, float overshootOrAmplitude);
    Tween& SetEase(Ease ease, float amplitude, float period);
    // A curve as the ease: the tween's progress runs along the curve's keyed span.
    Tween& SetEase(const AnimationCurve& curve);
    Tween& SetEase(EaseFunction ease);
    Tween& SetUpdate(bool isIndependentUpdate);
    Tween& SetUpdate(UpdateType type, bool isIndependentUpdate = false);
    // This tween's own speed factor; not a number or negative counts as 0.
    Tween& SetTimeScale(float scale);
    // Copies the ease, loops, delay, update, id, target, auto-kill and callbacks.
    Tween& SetAs(const Tween& other);
    Tween& SetAs(const TweenParams& params);

    Tween& OnStart(Callback fn);
    Tween& OnPlay(Callback fn);
    Tween& OnPause(Callback fn);
    Tween& OnRewind(Callback fn);
    Tween& OnUpdate(Callback fn);
    Tween& OnStepComplete(Callback fn);
    Tween& OnComplete(Callback fn);
    Tween& OnKill(Callback fn);

    // ---- control; calls on a dead tween, or on one inside a sequence, do nothing ----

    void Play();
    void Pause();
    void TogglePause();
    void PlayForward();
    void PlayBackwards();
    // Back to the start (values and loops), paused; the delay runs again unless told not to.
    void Rewind(bool includeDelay = true);
    // Rewind and play.
    void Restart(bool includeDelay = true);
    // Jumps to the end of the last loop (of the current one when looping forever): the end
    // value exactly, then OnStepComplete and OnComplete (unless withCallbacks is false).
    void Complete(bool withCallbacks = true);
    // Ends the tween; with `complete` it completes first. OnKill runs.
    void Kill(bool complete = false);
    // Moves to `position` seconds (loops included, the delay not), paused unless `andPlay`.
    void Goto(float position, bool andPlay = false);

    // ---- state ----

    bool IsActive() const { return active_; }
    bool IsPlaying() const { return active_ && playing_; }
    bool IsComplete() const { return complete_; }
    bool IsBackwards() const { return backwards_; }
    bool IsInitialized() const { return started_; }
    bool IsNested() const { return parent_ != nullptr; }
    // Seconds into the tween, without the delay; with loops, or within the current loop.
    float Elapsed(bool includeLoops = true) const;
    // One loop, or every loop (infinity when looping forever).
    float Duration(bool includeLoops = true) const;
    float ElapsedPercentage(bool includeLoops = true) const;
    float Delay() const { return static_cast<float>(delay_); }
    float ElapsedDelay() const { return static_cast<float>(delayElapsed_); }
    int CompletedLoops() const;
    int Loops() const { return loops_; }
    LoopType loopType() const { return loopType_; }
    Ease ease() const { return ease_; }
    float timeScale() const { return timeScale_; }
    UpdateType updateType() const { return updateType_; }
    bool isIndependentUpdate() const { return independent_; }
    bool autoKill() const { return autoKill_; }
    const TweenId& id() const;
    // The target, or null when it has none or it was destroyed.
    Object* target() const { return target_.Get(); }
    // A number unique among the tweens of the run, for logs.
    int serial() const { return serial_; }
    std::string Describe() const;  // "tween #12 (id "reel")"

    // The eased fraction of one loop at `time` seconds, by this tween's ease.
    float EasedAt(double time) const;

protected:
    Tween();

    // How a move of the play head came about: a frame's advance, a jump asked for by a call
    // (callbacks run), or a silent reset (no callbacks).
    enum class Move { Advance, Jump, Silent };
    // What applying a value did.
    enum class Applied { Ok, TargetGone, Failed };

    // Reads start values on the first advance after the delay; false ends the tween.
    virtual bool Startup() { return true; }
    // Puts the tween at `time` seconds into loop `loop` (counted from 0; the time already
    // mirrored for the backward loops of a yoyo).
    virtual Applied ApplyAt(double loop, double time, Move move) = 0;
    // How many whole changes an incremental loop adds before loop `loop`.
    double IncrementOf(double loop) const { return loopType_ == LoopType::Incremental ? loop : 0; }
    // The tween was killed: sequences end their children.
    virtual void OnKilled() {}
    virtual bool IsSequence() const { return false; }

    // Advances by a frame's time (already scaled by the global factor).
    void Advance(double seconds);
    // Moves the play head to `position` seconds over all loops; `forceEnd` moves to the end
    // (of the current loop when looping forever) and completes.
    void MoveTo(double position, Move move, bool forceEnd = false);
    // ApplyAt, with a setter that throws logged and reported as Failed.
    Applied ApplyGuarded(double loop, double time, Move move);
    // Reads the start values once; false (with the reason logged) ends the tween.
    bool RunStartup();
    // Drops every callback of a dead tween, so that nothing it captured outlives it for long.
    virtual void ReleaseCallbacks();
    // Runs a callback so that it may replace or end itself while it runs. False when the tween
    // moved or died in the callback, so the caller stops.
    bool Fire(Callback& slot, unsigned moveSerial) {
        if (!slot) return active_ && moveSerial == moveSerial_;
        return FireNow(slot, moveSerial);
    }
    bool FireNow(Callback& slot, unsigned moveSerial);
    void Die(bool withCallbacks);
    // Logs a warning unless the log setting keeps warnings out.
    void Warn(const std::string& text) const;
    bool CanControl(const char* what) const;
    double FullDuration() const;

    friend class Sequence;
    friend class TweenManager;
    friend struct TweenParams;
    friend class Tweens;
    friend class TweenShortcuts;

    // Read on every advance, so kept together at the front of the object.
    bool active_ = true;
    bool playing_ = false;
    bool complete_ = false;
    bool started_ = false;      // start values read
    bool playedOnce_ = false;   // OnStart ran
    bool playPending_ = false;  // OnPlay runs on the next advance
    bool delayDone_ = false;
    bool backwards_ = false;
    bool hasTarget_ = false;
    bool targetInAccess_ = false;  // the accessor checks the target itself
    bool independent_ = false;
    bool autoKill_ = true;
    bool released_ = false;        // callbacks dropped after death
    bool applied_ = false;         // a value has been applied at least once
    UpdateType updateType_ = UpdateType::Normal;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    int loops_ = 1;
    float timeScale_ = 1;
    float overshoot_ = 1.70158f;
    float period_ = 0;
    unsigned moveSerial_ = 0;
    double duration_ = 0;
    double delay_ = 0;
    double delayElapsed_ = 0;
    double position_ = 0;   // over all loops
    double loopsDone_ = 0;  // whole loops passed
    Sequence* parent_ = nullptr;
    Callback onUpdate_;
    Ref<Object> target_;

    // Read when something happens; made when first set, so a plain tween stays small and
    // what the frame reads stays close together.
    struct Extras {
        EaseFunction customEase;
        TweenId id;
        Callback onStart, onPlay, onPause, onRewind, onStepComplete, onComplete, onKill;
    };
    Extras& X() {
        if (!extras_) extras_ = std::make_unique<Extras>();
        return *extras_;
    }
    // Runs one of the rarer callbacks, as Fire does.
    bool FireExtra(Callback Extras::*slot, unsigned moveSerial) {
        if (!extras_ || !(extras_.get()->*slot)) return active_ && moveSerial == moveSerial_;
        return FireNow(extras_.get()->*slot, moveSerial);
    }
    int serial_;
    std::unique_ptr<Extras> extras_;
};

}  // namespace Engine
