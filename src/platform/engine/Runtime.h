// The frame loop and the engine's global state. One frame (`Step`) runs, in this order:
//
//   1. Pump hooks          web transfers, socket notifications, pending scene loads
//   2. fixed steps         FixedUpdate per accumulated Time::fixedDeltaTime, then FixedStep
//                          hooks (fixed-step tweens)
//   3. Start + Update      Start for behaviours that have not started, then Update
//   4. frame tasks         tasks whose wait is over resume (so an operation advanced in Update
//                          resumes its waiter in the same frame), then timed calls fire,
//                          then AfterTasks hooks
//   5. LateUpdate
//   6. Tweens hooks
//   7. deferred destruction
//   8. EndOfFrame hooks
//
// Time comes from a clock: the real clock for the player (which also sleeps to honour the
// target frame rate) or a stepped clock for tests (every frame lasts exactly `dt`, as fast as
// the machine goes).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Task.h"

namespace Engine {

class Behaviour;
class GameObject;
class Object;
class Scene;

// Reset hooks run in Reset(), after every object is gone, not in frames.
enum class FramePhase { Pump, FixedStep, AfterTasks, Tweens, EndOfFrame, Reset };

class Runtime {
public:
    static Runtime& Get();

    // Runs one frame.
    void Step();
    // Runs frames until `frames` have run, the application quits, or `until` says stop.
    int Run(int frames, const std::function<bool()>& until = nullptr);
    // Real clock only: sleeps so that frames start at the target frame rate.
    void SleepUntilNextFrame();

    // Destroys every object, scene, task and timed call, and restores default time and settings
    // (but keeps frame hooks registered by subsystems). Tests call it between cases.
    void Reset();

    void UseSteppedClock(double frameSeconds = 1.0 / 60.0);
    void UseRealClock();
    bool isStepped() const { return stepped_; }

    // Hooks are kept across Reset; the id removes one.
    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int id);

    // A task may run this long (real seconds) in one frame before an await of something already
    // finished gives up the frame anyway. 0 means no limit.
    void SetTaskTimeBudget(double seconds) { taskBudget_ = seconds; }
    double taskTimeBudget() const { return taskBudget_; }

    // Sends the application events to every active behaviour.
    void SendApplicationFocus(bool focus);
    void SendApplicationPause(bool paused);
    void SendApplicationQuit();

    // Counts for tests and benchmarks.
    size_t liveTaskCount() const;
    size_t updateListSize() const { return updateList_.size(); }

    // --- engine internals used by the object model ---
    Scene* ActiveScene();
    Scene* KeepAliveScene();
    const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    Scene* NewScene(const std::string& name);
    void RemoveScene(Scene* scene);
    void SetActiveScene(Scene* s) { activeScene_ = s; }
    void RequestDestroy(Object* obj, float delay);
    void DestroyNow(Object* obj);
    void Register(Behaviour* b);
    void Unregister(Behaviour* b);
    TaskHandle StartTask(Behaviour* owner, Task task);
    void StopTasksOf(Behaviour* owner);
    void StopTask(const std::shared_ptr<TaskState>& state);
    int AddTimedCall(Behaviour* owner, std::function<void()> fn, double delay, double rate);
    void CancelTimedCall(Behaviour* owner, int id);
    void CancelTimedCalls(Behaviour* owner);
    bool HasTimedCalls(const Behaviour* owner) const;
    TaskState* currentTask() const { return currentTask_; }
    bool SliceExhausted() const;
    double RealNow() const;  // seconds since start on the active clock
    void PostToPump(std::function<void()> fn);  // runs once in the next Pump phase

private:
    Runtime();
    ~Runtime();
    void ResumeTask(const std::shared_ptr<TaskState>& state);
    void FinishTask(const std::shared_ptr<TaskState>& state);
    void DropAllTasks();
    void RunTasks();
    void RunTimedCalls();
    void RunHooks(FramePhase phase);
    void RunDeferredDestruction();
    void ForEachBehaviour(const std::function<void(Behaviour*)>& fn);
    struct HookScope;
    void ReleaseHookGraveyard();
    void CompactUpdateList();
    void AdvanceTime();
    void ResetTime();

    struct Hook {
        int id;
        FramePhase phase;
        std::function<void()> fn;
    };
    struct TimedCall {
        int id;
        Behaviour* owner;
        std::function<void()> fn;
        double due;
        double rate;  // <= 0: once
        bool cancelled = false;
    };
    struct PendingDestroy {
        std::weak_ptr<Object> object;
        Object* raw;
        double due;
    };

    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    Scene* keepAlive_ = nullptr;
    int nextSceneHandle_ = 1;

    std::vector<Behaviour*> updateList_;
    size_t updateHoles_ = 0;
    // Behaviours that left the update list while one of their hooks was running; each is let go
    // when its last running hook returns (HookScope).
    std::vector<std::shared_ptr<Behaviour>> hookGraveyard_;
    std::vector<std::shared_ptr<TaskState>> tasks_;
    TaskState* currentTask_ = nullptr;
    std::vector<TimedCall> timedCalls_;
    int nextTimedId_ = 0;
    std::vector<PendingDestroy> destroyQueue_;
    std::vector<Hook> hooks_;
    int nextHookId_ = 0;
    std::vector<std::function<void()>> pumpPosts_;

    bool stepped_ = true;
    double stepSeconds_ = 1.0 / 60.0;
    double taskBudget_ = 0.010;
    std::chrono::steady_clock::time_point clockStart_;
    std::chrono::steady_clock::time_point lastFrameStart_;
    double steppedReal_ = 0;
    double fixedAccumulator_ = 0;
    bool inFrame_ = false;
    // Counts resets, so a frame loop can tell that a hook reset the runtime under it.
    uint64_t resets_ = 0;
    bool resetting_ = false;
    int hookPasses_ = 0;  // RunHooks calls in progress
};

}  // namespace Engine
