/*
 * Builds tweens, registers them with the frame loop and runs bulk calls over those registered.
 * Each factory wraps a getter and setter in an accessor, or makes an empty sequence, then passes
 * the result through Manage, which sets its starting play state before adding it to TweenManager.
 * Bulk calls walk the manager's tweens, filter them by key, act on the matches and return their
 * count. No list of tweens is kept here; the shared state is the manager's and the static
 * settings.
 */
#include "platform/tween/Tweens.h"

#include "platform/tween/OffsetTweener.h"
#include "platform/tween/Sequence.h"
#include "platform/tween/TextTweener.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/Tweener.h"

namespace Engine {

namespace {

// Common path for the value types that TweenValue covers. A mask of 0 lets the whole value change;
// set bits limit the change to those components, and the rest are read back through the getter on
// each step.
template <class T>
std::shared_ptr<Tweener> Value(std::function<T()> getter, std::function<void(T)> setter, T end, float duration,
                               int mask = 0) {
    auto t = std::make_shared<ValueTweener<T, FunctionAccess<T>>>(FunctionAccess<T>{std::move(getter), std::move(setter)},
                                                                  end, duration, mask);
    // Registration happens before the caller can chain settings, so Manage sees the tween exactly
    // as its constructor left it.
    Tweens::Manage(t);
    return t;
}

bool Matches(const Tween& t, const TweenId& key) {
    // An empty key matches nothing, not even a tween whose own id is empty too.
    if (key.kind == TweenId::Kind::None) return false;
    if (t.id() == key) return true;
    // An object key also reaches tweens by target: one that tweens object A under the id "fade"
    // fails the id test above, yet still matches the key A.
    return key.kind == TweenId::Kind::Object && t.target() == key.object;
}

// Runs `fn` on every live top-level tween matching `key` (every one when `key` is null) and
// counts them.
int ForMatching(const TweenId* key, const std::function<void(Tween&)>& fn) {
    int count = 0;
    // `fn` runs while the manager's walk is in progress, so whatever it kills or starts changes
    // the tweens in the middle of that walk.
    TweenManager::Get().ForEach([&](Tween& t) {
        if (key && !Matches(t, *key)) return;
        // Counts matches, not effects: pausing a tween that is already paused still adds one.
        ++count;
        fn(t);
    });
    return count;
}

}  // namespace

// Repeats the initial values given to the static members in the header, so a changed default must
// be changed in both places.
void Tweens::ResetSettings() {
    timeScale = 1;
    defaultEaseType = Ease::OutQuad;
    defaultEaseOvershootOrAmplitude = 1.70158f;
    defaultEasePeriod = 0;
    defaultAutoKill = true;
    defaultAutoPlay = AutoPlay::All;
    defaultLoopType = LoopType::Restart;
    defaultUpdateType = UpdateType::Normal;
    defaultTimeScaleIndependent = false;
    logBehaviour = LogBehaviour::Default;
}

void Tweens::Manage(const std::shared_ptr<Tween>& tween) {
    const int play = static_cast<int>(defaultAutoPlay);
    const bool isSequence = tween->IsSequence();
    // Bit 1 of the setting starts sequences and bit 2 starts other tweens; with a value of 2 a new
    // sequence waits for Play while a new tweener runs.
    tween->playing_ = isSequence ? (play & 1) != 0 : (play & 2) != 0;
    tween->playPending_ = tween->playing_;
    // A zero or negative delay counts as already over.
    tween->delayDone_ = tween->delay_ <= 0;
    // Added last, so the manager receives the tween with its play flags settled.
    TweenManager::Get().Add(tween);
}

std::shared_ptr<Tweener> Tweens::To(std::function<float()> g, std::function<void(float)> s, float end, float d) {
    return Value<float>(std::move(g), std::move(s), end, d);
}
std::shared_ptr<Tweener> Tweens::To(std::function<int()> g, std::function<void(int)> s, int end, float d) {
    return Value<int>(std::move(g), std::move(s), end, d);
}
std::shared_ptr<Tweener> Tweens::To(std::function<Vector2()> g, std::function<void(Vector2)> s, Vector2 end, float d) {
    return Value<Vector2>(std::move(g), std::move(s), end, d);
}
std::shared_ptr<Tweener> Tweens::To(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 end, float d) {
    return Value<Vector3>(std::move(g), std::move(s), end, d);
}
std::shared_ptr<Tweener> Tweens::To(std::function<Vector4()> g, std::function<void(Vector4)> s, Vector4 end, float d) {
    return Value<Vector4>(std::move(g), std::move(s), end, d);
}
std::shared_ptr<Tweener> Tweens::To(std::function<Color()> g, std::function<void(Color)> s, Color end, float d) {
    return Value<Color>(std::move(g), std::move(s), end, d);
}
std::shared_ptr<Tweener> Tweens::To(std::function<Quaternion()> g, std::function<void(Quaternion)> s, Quaternion end,
                                    float d) {
    return Value<Quaternion>(std::move(g), std::move(s), end, d);
}
std::shared_ptr<Tweener> Tweens::To(std::function<std::string()> g, std::function<void(std::string)> s, std::string end,
                                    float d) {
    using A = FunctionAccess<std::string>;
    // Value can't serve here, since TweenValue has no form for strings.
    auto t = std::make_shared<TextTweener<A>>(A{std::move(g), std::move(s)}, std::move(end), d);
    Manage(t);
    return t;
}

std::shared_ptr<Tweener> Tweens::ToAlpha(std::function<Color()> g, std::function<void(Color)> s, float endAlpha, float d) {
    // Mask 8 is the alpha bit, so the zeros for red, green and blue are placeholders. From (1,
    // 0.5, 0, 1) to alpha 0, the halfway step writes (1, 0.5, 0, 0.5).
    return Value<Color>(std::move(g), std::move(s), Color(0, 0, 0, endAlpha), d, 8);
}

std::shared_ptr<Tweener> Tweens::ToAxis(std::function<Vector3()> g, std::function<void(Vector3)> s, float end, float d,
                                        AxisConstraint axis) {
    int mask = static_cast<int>(axis) & 7;
    // Anything but a single axis falls back to X: 3 (X and Y) becomes 1, and so does 0, which as a
    // mask would let all three axes change.
    if (mask != 1 && mask != 2 && mask != 4) mask = 1;
    // The end value goes into the chosen slot only: mask 2 with end 5 gives (0, 5, 0).
    Vector3 v(mask == 1 ? end : 0, mask == 2 ? end : 0, mask == 4 ? end : 0);
    return Value<Vector3>(std::move(g), std::move(s), v, d, mask);
}

std::shared_ptr<Tweener> Tweens::Punch(std::function<Vector3()> g, std::function<void(Vector3)> s, Vector3 direction,
                                       float d, int vibrato, float elasticity) {
    using A = FunctionAccess<Vector3>;
    // The offsets are computed once, at creation, from the arguments given here; the duration
    // plays no part in them, unlike in Shake.
    auto t = std::make_shared<OffsetTweener<A>>(A{std::move(g), std::move(s)}, TweenPunchOffsets(direction, vibrato, elasticity), d);
    Manage(t);
    return t;
}

std::shared_ptr<Tweener> Tweens::Shake(std::function<Vector3()> g, std::function<void(Vector3)> s, float d,
                                       Vector3 strength, int vibrato, float randomness, bool fadeOut) {
    using A = FunctionAccess<Vector3>;
    // The duration is needed for the offsets as well as the tweener, because `vibrato` is a rate
    // per second.
    auto t = std::make_shared<OffsetTweener<A>>(A{std::move(g), std::move(s)},
                                                TweenShakeOffsets(strength, d, vibrato, randomness, fadeOut, 0), d);
    Manage(t);
    return t;
}

std::shared_ptr<Engine::Sequence> Tweens::Sequence() {
    // The qualified name is required: inside this class, plain `Sequence` means this function.
    auto s = std::make_shared<Engine::Sequence>();
    Manage(s);
    return s;
}

int Tweens::Kill(const TweenId& key, bool complete) {
    return ForMatching(&key, [complete](Tween& t) { t.Kill(complete); });
}
int Tweens::Complete(const TweenId& key, bool withCallbacks) {
    return ForMatching(&key, [withCallbacks](Tween& t) { t.Complete(withCallbacks); });
}
int Tweens::Pause(const TweenId& key) {
    return ForMatching(&key, [](Tween& t) { t.Pause(); });
}
int Tweens::Play(const TweenId& key) {
    return ForMatching(&key, [](Tween& t) { t.Play(); });
}
int Tweens::TogglePause(const TweenId& key) {
    return ForMatching(&key, [](Tween& t) { t.TogglePause(); });
}
int Tweens::Restart(const TweenId& key, bool includeDelay) {
    return ForMatching(&key, [includeDelay](Tween& t) { t.Restart(includeDelay); });
}
int Tweens::Rewind(const TweenId& key, bool includeDelay) {
    return ForMatching(&key, [includeDelay](Tween& t) { t.Rewind(includeDelay); });
}
int Tweens::Goto(const TweenId& key, float position, bool andPlay) {
    return ForMatching(&key, [position, andPlay](Tween& t) { t.Goto(position, andPlay); });
}

bool Tweens::IsTweening(const TweenId& key, bool alsoCheckIfIsPlaying) {
    bool found = false;
    // Without the playing check, a paused match is enough. The walk goes on after a hit, but
    // `found` stays true once set.
    ForMatching(&key, [&](Tween& t) { found = found || !alsoCheckIfIsPlaying || t.IsPlaying(); });
    return found;
}

std::vector<std::shared_ptr<Tween>> Tweens::TweensById(const TweenId& id) {
    std::vector<std::shared_ptr<Tween>> out;
    TweenManager::Get().ForEach([&](Tween& t) {
        // Compares ids only, so a tween that merely targets the object is left out here although
        // Kill with the same key would reach it.
        if (id.kind != TweenId::Kind::None && t.id() == id) out.push_back(t.shared_from_this());
    });
    return out;
}

std::vector<std::shared_ptr<Tween>> Tweens::TweensByTarget(const Object* target) {
    std::vector<std::shared_ptr<Tween>> out;
    TweenManager::Get().ForEach([&](Tween& t) {
        // A null target gives an empty list instead of every tween that has no target. The shared
        // pointers keep the listed tweens alive even after the manager lets go of them.
        if (target && t.target() == target) out.push_back(t.shared_from_this());
    });
    return out;
}

int Tweens::KillAll(bool complete) {
    // The null key skips matching altogether, so tweens without an id or a target are reached too.
    return ForMatching(nullptr, [complete](Tween& t) { t.Kill(complete); });
}
int Tweens::CompleteAll(bool withCallbacks) {
    return ForMatching(nullptr, [withCallbacks](Tween& t) { t.Complete(withCallbacks); });
}
int Tweens::PauseAll() {
    return ForMatching(nullptr, [](Tween& t) { t.Pause(); });
}
int Tweens::PlayAll() {
    return ForMatching(nullptr, [](Tween& t) { t.Play(); });
}
int Tweens::RestartAll(bool includeDelay) {
    return ForMatching(nullptr, [includeDelay](Tween& t) { t.Restart(includeDelay); });
}
int Tweens::RewindAll(bool includeDelay) {
    return ForMatching(nullptr, [includeDelay](Tween& t) { t.Rewind(includeDelay); });
}

std::vector<std::shared_ptr<Tween>> Tweens::PlayingTweens() {
    std::vector<std::shared_ptr<Tween>> out;
    TweenManager::Get().ForEach([&](Tween& t) {
        // A snapshot: a listed tween may be paused or finished by the time the caller looks at it.
        if (t.IsPlaying()) out.push_back(t.shared_from_this());
    });
    return out;
}

int Tweens::TotalActiveTweens() { return static_cast<int>(TweenManager::Get().ActiveCount()); }
int Tweens::TotalPlayingTweens() { return static_cast<int>(TweenManager::Get().PlayingCount()); }

void Tweens::ManualUpdate(float deltaTime, float unscaledDeltaTime) {
    TweenManager::Get().Update(UpdateType::Manual, deltaTime, unscaledDeltaTime);
}

void Tweens::Clear(bool resetSettings) {
    TweenManager::Get().Clear();
    // Passing false drops the tweens but keeps customised defaults.
    if (resetSettings) ResetSettings();
}

}  // namespace Engine
