#include "platform/engine/Runtime.h"

#include <algorithm>
#include <cmath>
#include <thread>

#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PlayerPrefs.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Screen.h"
#include "platform/engine/Time.h"
#include "platform/engine/TypeRegistry.h"

namespace Engine {

namespace {
constexpr const char* kKeepAliveSceneName = "DontDestroyOnLoad";
constexpr const char* kFirstSceneName = "Main";

double SecondsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}
}  // namespace

// Marks a behaviour as inside one of its hooks for the length of the call. A reference count
// per hook call would cost two atomic operations on every component every pass; instead the
// rare behaviour that leaves the update list while inside a hook (disabled or destroyed, by
// itself or by another one) is held in hookGraveyard_ by Unregister, and the scope that ends
// its last running hook lets it go.
struct Runtime::HookScope {
    HookScope(Runtime& rt, Behaviour* b) : rt_(rt), b_(b) { ++b_->hookDepth_; }
    ~HookScope() {
        if (--b_->hookDepth_ == 0 && !rt_.hookGraveyard_.empty()) rt_.ReleaseHookGraveyard();
    }
    HookScope(const HookScope&) = delete;
    HookScope& operator=(const HookScope&) = delete;

    Runtime& rt_;
    Behaviour* b_;
};

Runtime& Runtime::Get() {
    static Runtime runtime;
    return runtime;
}

Runtime::Runtime() {
    clockStart_ = lastFrameStart_ = std::chrono::steady_clock::now();
    TypeRegistry::Register<Transform>();
    keepAlive_ = NewScene(kKeepAliveSceneName);
    activeScene_ = NewScene(kFirstSceneName);
}

// At process exit the objects still in scenes go first, while the lists their destructors
// touch (the update list, the task list) are still alive. No hooks run: this is not a
// destruction the program asked for.
Runtime::~Runtime() {
    DropAllTasks();
    for (auto& scene : scenes_) scene->roots_.clear();
    scenes_.clear();
    timedCalls_.clear();
}

// Frees every task frame without resuming it: nothing will ever wait on them again. A task
// that is running (it called Reset itself) cannot lose its frame under its feet: it is asked to
// stop and its frame goes when it next gives up the frame.
void Runtime::DropAllTasks() {
    for (auto& t : tasks_) {
        t->owner = nullptr;
        if (t->running) {
            t->stopRequested = true;
            continue;
        }
        if (t->handle) t->handle.destroy();
        t->handle = {};
        t->done = true;
    }
    tasks_.clear();
}

Scene* Runtime::NewScene(const std::string& name) {
    scenes_.push_back(std::make_unique<Scene>(name, nextSceneHandle_++));
    return scenes_.back().get();
}

void Runtime::RemoveScene(Scene* scene) {
    if (scene == keepAlive_) return;
    scene->loaded_ = false;
    auto roots = scene->roots_;
    for (auto& r : roots) DestroyNow(r.get());
    scene->roots_.clear();
    std::erase_if(scenes_, [scene](auto& s) { return s.get() == scene; });
    if (activeScene_ == scene) {
        activeScene_ = nullptr;
        for (auto& s : scenes_)
            if (s.get() != keepAlive_) {
                activeScene_ = s.get();
                break;
            }
        if (!activeScene_) activeScene_ = NewScene("Untitled");
    }
}

Scene* Runtime::ActiveScene() { return activeScene_; }
Scene* Runtime::KeepAliveScene() { return keepAlive_; }

void Runtime::Reset() {
    // A destruction hook of the reset itself asking for another has nothing left to do.
    if (resetting_) return;
    resetting_ = true;
    // The frame loops running now (a hook called Reset) stop at their next step.
    ++resets_;
    // Everything goes at once; hooks run as for any immediate destruction.
    for (auto& scene : scenes_) {
        auto roots = scene->roots_;
        for (auto& r : roots) DestroyNow(r.get());
        scene->roots_.clear();
    }
    DropAllTasks();
    timedCalls_.clear();
    destroyQueue_.clear();
    pumpPosts_.clear();
    updateList_.clear();
    updateHoles_ = 0;
    scenes_.clear();
    keepAlive_ = NewScene(kKeepAliveSceneName);
    activeScene_ = NewScene(kFirstSceneName);
    ResetTime();
    taskBudget_ = 0.010;
    Application::ResetSettings();
    Screen::ResetSettings();
    PlayerPrefs::Close();
    resetting_ = false;
    RunHooks(FramePhase::Reset);
}

void Runtime::ResetTime() {
    Time::s = TimeState{};
    fixedAccumulator_ = 0;
    steppedReal_ = 0;
    clockStart_ = lastFrameStart_ = std::chrono::steady_clock::now();
}

void Runtime::UseSteppedClock(double frameSeconds) {
    stepped_ = true;
    stepSeconds_ = frameSeconds;
}

void Runtime::UseRealClock() {
    stepped_ = false;
    lastFrameStart_ = std::chrono::steady_clock::now();
}

double Runtime::RealNow() const { return stepped_ ? steppedReal_ : SecondsSince(clockStart_); }

int Runtime::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    int id = ++nextHookId_;
    hooks_.push_back({id, phase, std::move(hook)});
    return id;
}

void Runtime::RemoveFrameHook(int id) {
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

void Runtime::RunHooks(FramePhase phase) {
    // A hook may run hooks of another phase (a Pump hook that calls Reset runs the Reset hooks):
    // removed hooks are dropped only by the outermost pass, so no pass loses its place.
    ++hookPasses_;
    for (size_t i = 0; i < hooks_.size(); ++i) {
        if (hooks_[i].phase != phase || !hooks_[i].fn) continue;
        auto fn = hooks_[i].fn;
        fn();
    }
    if (--hookPasses_ == 0) std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

void Runtime::PostToPump(std::function<void()> fn) { pumpPosts_.push_back(std::move(fn)); }

void Runtime::AdvanceTime() {
    double dt;
    auto now = std::chrono::steady_clock::now();
    if (stepped_) {
        dt = stepSeconds_;
        steppedReal_ += dt;
    } else {
        dt = Time::s.frameCount == 0 ? 0.0 : std::chrono::duration<double>(now - lastFrameStart_).count();
    }
    lastFrameStart_ = now;
    auto& t = Time::s;
    t.frameCount++;
    t.unscaledDeltaTime = static_cast<float>(dt);
    double counted = std::min(dt, static_cast<double>(t.maximumDeltaTime));
    t.deltaTime = static_cast<float>(counted * t.timeScale);
    t.time += t.deltaTime;
    t.unscaledTime += dt;
    t.realtime = RealNow();
}

void Runtime::Step() {
    inFrame_ = true;
    AdvanceTime();

    // 1. Pump: transfers and other outside work report in before any logic runs.
    auto posts = std::move(pumpPosts_);
    pumpPosts_.clear();
    for (auto& p : posts) p();
    RunHooks(FramePhase::Pump);

    // 2. Fixed steps on accumulated scaled time, at most FixedStepLimit of them: the rest of
    // a frame too long for them is dropped rather than carried into the next frames.
    auto& t = Time::s;
    fixedAccumulator_ += t.deltaTime;
    float frameDelta = t.deltaTime;
    const int stepLimit = Time::FixedStepLimit();
    int steps = 0;
    const uint64_t resets = resets_;
    while (t.fixedDeltaTime > 0 && fixedAccumulator_ + 1e-7 >= t.fixedDeltaTime) {
        if (steps == stepLimit) {
            fixedAccumulator_ = std::fmod(fixedAccumulator_, static_cast<double>(t.fixedDeltaTime));
            break;
        }
        ++steps;
        fixedAccumulator_ -= t.fixedDeltaTime;
        t.inFixed = true;
        t.deltaTime = t.fixedDeltaTime;
        size_t n = updateList_.size();
        for (size_t i = 0; i < n && resets == resets_; ++i) {
            Behaviour* b = updateList_[i];
            if (!b || !b->started_) continue;
            HookScope scope(*this, b);
            b->FixedUpdate();
        }
        if (resets != resets_) break;  // Reset put time back to its defaults
        RunHooks(FramePhase::FixedStep);
        if (resets != resets_) break;
        t.inFixed = false;
        t.deltaTime = frameDelta;
    }

    // 3. Start for those not yet started, then Update. A hook that resets the runtime ends the
    // pass: the list it was walking is gone.
    size_t n = updateList_.size();
    uint64_t pass = resets_;
    for (size_t i = 0; i < n && pass == resets_; ++i) {
        Behaviour* b = updateList_[i];
        if (!b || b->started_) continue;
        HookScope scope(*this, b);
        b->started_ = true;
        b->Start();
    }
    n = updateList_.size();
    pass = resets_;
    for (size_t i = 0; i < n && pass == resets_; ++i) {
        Behaviour* b = updateList_[i];
        if (!b || !b->started_) continue;
        HookScope scope(*this, b);
        b->Update();
    }

    // 4. Frame tasks, then timed calls.
    RunTasks();
    RunTimedCalls();
    RunHooks(FramePhase::AfterTasks);

    // 5. LateUpdate.
    n = updateList_.size();
    pass = resets_;
    for (size_t i = 0; i < n && pass == resets_; ++i) {
        Behaviour* b = updateList_[i];
        if (!b || !b->started_) continue;
        HookScope scope(*this, b);
        b->LateUpdate();
    }

    // 6. Tweens.
    RunHooks(FramePhase::Tweens);

    // 7. Deferred destruction.
    RunDeferredDestruction();
    CompactUpdateList();

    // 8. End of frame.
    RunHooks(FramePhase::EndOfFrame);
    inFrame_ = false;
}

int Runtime::Run(int frames, const std::function<bool()>& until) {
    int ran = 0;
    while (ran < frames && !Application::isQuitRequested()) {
        Step();
        ++ran;
        if (until && until()) break;
        if (!stepped_) SleepUntilNextFrame();
    }
    return ran;
}

void Runtime::SleepUntilNextFrame() {
    int fps = Application::targetFrameRate();
    if (stepped_ || fps <= 0) return;
    auto next = lastFrameStart_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(1.0 / fps));
    std::this_thread::sleep_until(next);
}

// --- behaviours ---

void Runtime::Register(Behaviour* b) {
    if (b->updateSlot_ >= 0) return;
    b->updateSlot_ = static_cast<int>(updateList_.size());
    updateList_.push_back(b);
}

void Runtime::Unregister(Behaviour* b) {
    if (b->updateSlot_ < 0) return;
    // Leaving the list is the first step of every way a listed behaviour can lose its owner, so
    // this is where one inside its own hook is kept alive until that hook returns.
    if (b->hookDepth_ > 0)
        if (auto self = b->weak_from_this().lock()) hookGraveyard_.push_back(std::static_pointer_cast<Behaviour>(self));
    if (static_cast<size_t>(b->updateSlot_) < updateList_.size() && updateList_[b->updateSlot_] == b) {
        updateList_[b->updateSlot_] = nullptr;
        ++updateHoles_;
    }
    b->updateSlot_ = -1;
}

void Runtime::ReleaseHookGraveyard() {
    // Destructors may destroy more objects (and so add to the graveyard): they run only once the
    // list is consistent again.
    std::vector<std::shared_ptr<Behaviour>> released;
    size_t w = 0;
    for (size_t r = 0; r < hookGraveyard_.size(); ++r) {
        if (hookGraveyard_[r]->hookDepth_ == 0) released.push_back(std::move(hookGraveyard_[r]));
        else hookGraveyard_[w++] = std::move(hookGraveyard_[r]);
    }
    hookGraveyard_.resize(w);
}

void Runtime::CompactUpdateList() {
    if (updateHoles_ == 0) return;
    size_t w = 0;
    for (size_t r = 0; r < updateList_.size(); ++r) {
        Behaviour* b = updateList_[r];
        if (!b) continue;
        b->updateSlot_ = static_cast<int>(w);
        updateList_[w++] = b;
    }
    updateList_.resize(w);
    updateHoles_ = 0;
}

void Runtime::ForEachBehaviour(const std::function<void(Behaviour*)>& fn) {
    size_t n = updateList_.size();
    const uint64_t pass = resets_;
    for (size_t i = 0; i < n && pass == resets_; ++i) {
        Behaviour* b = updateList_[i];
        if (!b) continue;
        HookScope scope(*this, b);
        fn(b);
    }
}

void Runtime::SendApplicationFocus(bool focus) { ForEachBehaviour([&](Behaviour* b) { b->OnApplicationFocus(focus); }); }
void Runtime::SendApplicationPause(bool paused) { ForEachBehaviour([&](Behaviour* b) { b->OnApplicationPause(paused); }); }
void Runtime::SendApplicationQuit() { ForEachBehaviour([](Behaviour* b) { b->OnApplicationQuit(); }); }

// --- destruction ---

void Runtime::RequestDestroy(Object* obj, float delay) {
    if (!obj || obj->IsDestroyed()) return;
    if (delay <= 0) {
        if (obj->destroyQueued_) return;
        obj->destroyQueued_ = true;
    }
    destroyQueue_.push_back({obj->weak_from_this(), obj, Time::s.time + std::max(0.f, delay)});
}

void Runtime::DestroyNow(Object* obj) {
    if (!obj || obj->IsDestroyed()) return;
    auto keep = obj->shared_from_this();
    obj->DestroyNow();
}

void Runtime::RunDeferredDestruction() {
    // Destruction hooks may queue more; those go in the same pass.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        if (destroyQueue_[i].due > Time::s.time + 1e-9) continue;
        auto obj = destroyQueue_[i].object.lock();
        destroyQueue_[i].raw = nullptr;
        if (obj) DestroyNow(obj.get());
    }
    std::erase_if(destroyQueue_, [](const PendingDestroy& p) { return p.raw == nullptr || p.object.expired(); });
}

// --- frame tasks ---

TaskHandle Runtime::StartTask(Behaviour* owner, Task task) {
    if (!task.valid()) return {};
    if (!owner || owner->IsDestroyed() || owner->dying_) {
        Log::Error("StartTask: the component is destroyed; the task does not run");
        return {};
    }
    if (!owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
        Log::Error("StartTask: the object '" + owner->name() + "' is inactive; the task does not run");
        return {};
    }
    auto state = std::make_shared<TaskState>();
    state->handle = task.Release();
    state->owner = owner;
    tasks_.push_back(state);
    owner->tasks_.push_back(state);
    ResumeTask(state);
    return TaskHandle(state);
}

void Runtime::ResumeTask(const std::shared_ptr<TaskState>& state) {
    if (state->done || state->running || !state->handle) return;
    TaskState* previous = currentTask_;
    currentTask_ = state.get();
    state->running = true;
    state->wait = {};
    state->sliceStart = SecondsSince(clockStart_);
    state->handle.resume();
    state->running = false;
    currentTask_ = previous;
    if (state->stopRequested || !state->handle || state->handle.done()) FinishTask(state);
}

void Runtime::FinishTask(const std::shared_ptr<TaskState>& state) {
    if (state->done) return;
    state->done = true;
    if (state->owner) {
        auto& list = state->owner->tasks_;
        std::erase(list, state);
        state->owner = nullptr;
    }
    // Destroying the frame runs the destructors of its locals, which may start or stop tasks.
    if (auto h = std::exchange(state->handle, {})) h.destroy();
    // The wait may hold the awaited operation (a web request in flight): release it with the frame.
    state->wait = {};
    auto waiters = std::move(state->waiters);
    for (auto& w : waiters)
        if (auto waiter = w.lock(); waiter && !waiter->done && !waiter->running) ResumeTask(waiter);
}

void Runtime::StopTask(const std::shared_ptr<TaskState>& state) {
    if (!state || state->done) return;
    if (state->running) {
        state->stopRequested = true;
        return;
    }
    FinishTask(state);
}

void Runtime::StopTasksOf(Behaviour* owner) {
    // The owner may be freed while one of its tasks is still on the stack (a task that destroys
    // its own object), so the tasks forget it before they are stopped.
    auto list = std::move(owner->tasks_);
    owner->tasks_.clear();
    for (auto& t : list) {
        t->owner = nullptr;
        StopTask(t);
    }
}

size_t Runtime::liveTaskCount() const {
    return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](auto& t) { return !t->done; }));
}

bool Runtime::SliceExhausted() const {
    if (!currentTask_ || taskBudget_ <= 0) return false;
    return SecondsSince(clockStart_) - currentTask_->sliceStart > taskBudget_;
}

void Runtime::RunTasks() {
    size_t n = tasks_.size();
    const uint64_t pass = resets_;
    for (size_t i = 0; i < n && pass == resets_; ++i) {
        std::shared_ptr<TaskState> st = tasks_[i];
        if (st->done || st->running) continue;
        bool ready = false;
        switch (st->wait.kind) {
        case TaskWait::Kind::None: ready = true; break;
        case TaskWait::Kind::Frame: ready = Time::s.frameCount > st->wait.frame; break;
        case TaskWait::Kind::ScaledTime: ready = Time::s.time + 1e-9 >= st->wait.until; break;
        case TaskWait::Kind::RealTime: ready = RealNow() + 1e-9 >= st->wait.until; break;
        case TaskWait::Kind::Condition:
            if (!st->wait.ready) {
                ready = true;
                break;
            }
            // The predicate may end its own task (destroy its object, reset the runtime): the
            // task counts as running meanwhile, so the predicate and the frame it reads outlive
            // the call, and the task ends once it returns.
            st->running = true;
            try {
                ready = st->wait.ready();
            } catch (...) {
                st->running = false;
                if (st->stopRequested) FinishTask(st);
                throw;
            }
            st->running = false;
            if (st->stopRequested) {
                FinishTask(st);
                continue;
            }
            break;
        }
        if (ready) ResumeTask(st);
    }
    std::erase_if(tasks_, [](auto& t) { return t->done; });
}

// --- timed calls ---

int Runtime::AddTimedCall(Behaviour* owner, std::function<void()> fn, double delay, double rate) {
    if (!owner || owner->IsDestroyed()) return 0;
    int id = ++nextTimedId_;
    timedCalls_.push_back({id, owner, std::move(fn), Time::s.time + std::max(0.0, delay), rate});
    return id;
}

void Runtime::CancelTimedCall(Behaviour* owner, int id) {
    for (auto& c : timedCalls_)
        if (c.owner == owner && c.id == id) c.cancelled = true;
}

void Runtime::CancelTimedCalls(Behaviour* owner) {
    for (auto& c : timedCalls_)
        if (c.owner == owner) c.cancelled = true;
}

bool Runtime::HasTimedCalls(const Behaviour* owner) const {
    return std::any_of(timedCalls_.begin(), timedCalls_.end(),
                       [owner](const TimedCall& c) { return c.owner == owner && !c.cancelled; });
}

void Runtime::RunTimedCalls() {
    size_t n = timedCalls_.size();
    const uint64_t pass = resets_;
    for (size_t i = 0; i < n && pass == resets_; ++i) {
        if (timedCalls_[i].cancelled || Time::s.time + 1e-9 < timedCalls_[i].due) continue;
        if (timedCalls_[i].rate > 0) {
            timedCalls_[i].due += timedCalls_[i].rate;
            // A long frame fires a repeating call once, not once per missed period.
            if (timedCalls_[i].due < Time::s.time) timedCalls_[i].due = Time::s.time + timedCalls_[i].rate;
        } else {
            timedCalls_[i].cancelled = true;
        }
        auto fn = timedCalls_[i].fn;
        Behaviour* owner = timedCalls_[i].owner;
        auto keep = owner->shared_from_this();
        if (fn) fn();
    }
    std::erase_if(timedCalls_, [](const TimedCall& c) { return c.cancelled; });
}

// --- helpers for the task awaiters ---

namespace detail {
TaskState* CurrentTask() { return Runtime::Get().currentTask(); }
bool SliceExhausted() { return Runtime::Get().SliceExhausted(); }
long long FrameCount() { return Time::frameCount(); }
double ScaledTime() { return Time::timeAsDouble(); }
double RealTime() { return Runtime::Get().RealNow(); }
void LogTaskException(const char* what) { Log::Error(std::string("frame task failed: ") + what); }
void AddWaiter(TaskState& awaited) {
    if (TaskState* current = CurrentTask()) awaited.waiters.push_back(current->weak_from_this());
}
TaskHandle StartSubTask(Task task) {
    TaskState* current = CurrentTask();
    if (!current || !current->owner) {
        Log::Error("a nested task needs a running task to start from");
        return {};
    }
    return Runtime::Get().StartTask(current->owner, std::move(task));
}
}  // namespace detail

}  // namespace Engine
