// The tweening library's front: value tweens through a getter and a setter, sequences, calls
// on every tween of a target or an id, the global settings, and manual updates.
//
//   auto t = Tweens::To([&] { return volume; }, [&](float v) { volume = v; }, 0.f, 0.5f);
//   t->SetEase(Ease::InOutSine).OnComplete([] { ... });
//
// The getter is read when the tween starts (after its delay), not when it is created. The
// shortcuts on engine objects (a transform's move, an image's fade) are in TweenShortcuts.h.
//
// Settings read when a tween is created: the default ease, overshoot and period, auto-kill,
// auto-play, loop type and update kind. `timeScale` scales every tween on every advance.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenTypes.h"

namespace Engine {

class Object;
class Sequence;
class Tweener;

class Tweens {
public:
    // ---- settings ----
    static inline float timeScale = 1;
    static inline Ease defaultEaseType = Ease::OutQuad;
    static inline float defaultEaseOvershootOrAmplitude = 1.70158f;
    static inline float defaultEasePeriod = 0;
    static inline bool defaultAutoKill = true;
    static inline AutoPlay defaultAutoPlay = AutoPlay::All;
    static inline LoopType defaultLoopType = LoopType::Restart;
    static inline UpdateType defaultUpdateType = UpdateType::Normal;
    static inline bool defaultTimeScaleIndependent = false;
    static inline LogBehaviour logBehaviour = LogBehaviour::Default;
    static void ResetSettings();

    // ---- value tweens: from the getter's value when the tween starts to `endValue` ----
    static std::shared_ptr<Tweener> To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                                       float duration);
    // Whole numbers: the value is rounded on every step.
    static std::shared_ptr<Tweener> To(std::function<int()> getter, std::function<void(int)> setter, int endValue,
                                       float duration);
    static std::shared_ptr<Tweener> To(std::function<Vector2()> getter, std::function<void(Vector2)> setter,
                                       Vector2 endValue, float duration);
    static std::shared_ptr<Tweener> To(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                       Vector3 endValue, float duration);
    static std::shared_ptr<Tweener> To(std::function<Vector4()> getter, std::function<void(Vector4)> setter,
                                       Vector4 endValue, float duration);
    static std::shared_ptr<Tweener> To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue,
                                       float duration);
    // Spherical interpolation from the start rotation to `endValue`.
    static std::shared_ptr<Tweener> To(std::function<Quaternion()> getter, std::function<void(Quaternion)> setter,
                                       Quaternion endValue, float duration);
    // Text typed in from the start text (see SetRichText and SetScramble).
    static std::shared_ptr<Tweener> To(std::function<std::string()> getter, std::function<void(std::string)> setter,
                                       std::string endValue, float duration);
    // The alpha of a colour only; the other channels are read fresh on every step.
    static std::shared_ptr<Tweener> ToAlpha(std::function<Color()> getter, std::function<void(Color)> setter,
                                            float endAlpha, float duration);
    // One axis of a vector (X, Y or Z); the other axes are read fresh on every step.
    static std::shared_ptr<Tweener> ToAxis(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                           float endValue, float duration, AxisConstraint axis = AxisConstraint::X);
    // A swing away along `direction` and back, `vibrato` times, ending on the start value;
    // `elasticity` (0 … 1) is how far the backswings go past the start.
    static std::shared_ptr<Tweener> Punch(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                          Vector3 direction, float duration, int vibrato = 10, float elasticity = 1);
    // Random jolts up to `strength` per axis, `vibrato` per second, each turned up to
    // `randomness` degrees from the opposite of the last; ends on the start value.
    static std::shared_ptr<Tweener> Shake(std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                                          float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                                          bool fadeOut = true);
    static std::shared_ptr<Engine::Sequence> Sequence();

    // ---- calls on every top-level tween of a target or an id; each counts the tweens ----
    // A target matches the tweens that tween it, and those whose id is that object.
    static int Kill(const TweenId& targetOrId, bool complete = false);
    static int Complete(const TweenId& targetOrId, bool withCallbacks = true);
    static int Pause(const TweenId& targetOrId);
    static int Play(const TweenId& targetOrId);
    static int TogglePause(const TweenId& targetOrId);
    static int Restart(const TweenId& targetOrId, bool includeDelay = true);
    static int Rewind(const TweenId& targetOrId, bool includeDelay = true);
    static int Goto(const TweenId& targetOrId, float position, bool andPlay = false);
    static bool IsTweening(const TweenId& targetOrId, bool alsoCheckIfIsPlaying = false);
    static std::vector<std::shared_ptr<Tween>> TweensById(const TweenId& id);
    static std::vector<std::shared_ptr<Tween>> TweensByTarget(const Object* target);

    static int Kill(const Object* target, bool complete = false) { return Kill(TweenId::Of(target), complete); }
    static int Complete(const Object* target, bool withCallbacks = true) {
        return Complete(TweenId::Of(target), withCallbacks);
    }

    static int KillAll(bool complete = false);
    static int CompleteAll(bool withCallbacks = true);
    static int PauseAll();
    static int PlayAll();
    static int RestartAll(bool includeDelay = true);
    static int RewindAll(bool includeDelay = true);
    static std::vector<std::shared_ptr<Tween>> PlayingTweens();
    static int TotalActiveTweens();
    static int TotalPlayingTweens();

    // Advances the tweens of UpdateType::Manual.
    static void ManualUpdate(float deltaTime, float unscaledDeltaTime);
    // Kills every tween without callbacks and restores the default settings (the engine's
    // Reset does this).
    static void Clear(bool resetSettings = true);

    // Registers a new tween with the frame loop; the factories call it.
    static void Manage(const std::shared_ptr<Tween>& tween);
};

}  // namespace Engine
