// Frame tasks: C++20 coroutines that the engine resumes once per frame, after a wait of
// seconds, or when an awaited operation reports done. They are the form of every multi-step
// flow (boot, update, downloads), written as one linear function:
//
//   Engine::Task Download(std::shared_ptr<WebRequest> req) {
//       co_await req;                       // resumes in the frame the request is done
//       co_await Engine::WaitForSeconds(1);
//       co_await Engine::NextFrame();
//   }
//   handle = behaviour->StartTask(Download(req));
//
// A task runs at once until its first suspension. It ends with its behaviour (destroyed or
// deactivated); its frame, and everything it holds, is freed then.
//
// Awaiting something already finished continues without giving up the frame, unless the task
// has run longer than the task time budget in this frame: then it resumes next frame, so a long
// loop over finished work cannot freeze the frame loop.
//
// Pitfalls of g++ 12: never write a lambda coroutine with captures, never hold a reference to a
// temporary across a co_await, and never write a lambda with owning captures inside a co_await
// operand (WaitUntil explains, and refuses it at compile time).
#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

class Behaviour;
struct TaskState;

class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    // A task is started at most once; copies would resume one frame twice.
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Destroy(); }

    Handle Release() { return std::exchange(handle_, {}); }
    bool valid() const { return static_cast<bool>(handle_); }

private:
    void Destroy() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// What a suspended task waits for.
struct TaskWait {
    enum class Kind { None, Frame, ScaledTime, RealTime, Condition };
    Kind kind = Kind::None;
    long long frame = 0;
    double until = 0;
    std::function<bool()> ready;
};

struct TaskState : std::enable_shared_from_this<TaskState> {
    Task::Handle handle;
    Behaviour* owner = nullptr;
    TaskWait wait;
    bool done = false;
    bool stopRequested = false;
    bool running = false;
    double sliceStart = 0;  // real seconds when this resumption began
    // Tasks awaiting this one; they resume the moment it ends, in the same frame.
    std::vector<std::weak_ptr<TaskState>> waiters;

    bool IsDone() const { return done; }
};

// A handle on a started task; it can be awaited by another task and tells when the task ended.
class TaskHandle {
public:
    TaskHandle() = default;
    explicit TaskHandle(std::shared_ptr<TaskState> s) : state_(std::move(s)) {}
    bool IsDone() const { return !state_ || state_->done; }
    bool valid() const { return static_cast<bool>(state_); }
    const std::shared_ptr<TaskState>& state() const { return state_; }

private:
    std::shared_ptr<TaskState> state_;
};

namespace detail {
TaskState* CurrentTask();
bool SliceExhausted();
long long FrameCount();
double ScaledTime();
double RealTime();
void LogTaskException(const char* what);
TaskHandle StartSubTask(Task task);
void AddWaiter(TaskState& awaited);
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

struct WaitForSeconds {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

// Waits until a predicate holds (checked once per frame, after the per-frame ticks).
//
// g++ 12 destroys the captures of a lambda expression written inside a co_await operand twice
// (`co_await WaitUntil([state] {...})` frees `state` twice, whether or not the task suspends),
// and nothing an awaitable does can prevent it. So a predicate given on its own must be one whose
// destruction does nothing (no captures, or captures by reference, pointer or plain value) or a
// named one (an lvalue, copied); a predicate that needs to own something takes it as bound
// arguments, which are copied into the wait and passed to it on every check:
//
//   co_await Engine::WaitUntil([&] { return loaded; });
//   co_await Engine::WaitUntil([](const std::shared_ptr<Op>& op) { return op->IsDone(); }, op);
// A predicate that can stand in a co_await operand: named, or owning nothing.
template <class F>
concept PredicateSafeInCoAwait = std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::decay_t<F>>;

struct WaitUntil {
    template <class F>
        requires PredicateSafeInCoAwait<F>
    explicit WaitUntil(F&& p) : predicate(std::forward<F>(p)) {}
    // With bound arguments the predicate itself owns nothing (no captures, or plain ones).
    template <class F, class Arg, class... Args>
        requires std::is_trivially_destructible_v<F>
    WaitUntil(F p, Arg&& arg, Args&&... args)
        : predicate([p, a = std::forward<Arg>(arg), ... as = std::forward<Args>(args)] { return p(a, as...); }) {}
    std::function<bool()> predicate;
    bool await_ready() const { return predicate() && !detail::SliceExhausted(); }
    void await_suspend(std::coroutine_handle<>) const;
    void await_resume() const noexcept {}
};

template <class Op>
concept Awaitable = requires(const Op& op) {
    { op.IsDone() } -> std::convertible_to<bool>;
};

// Awaits an operation held by shared pointer: the awaiter keeps it alive while waiting.
template <Awaitable Op>
struct OperationAwaiter {
    std::shared_ptr<Op> op;
    bool await_ready() const { return !op || (op->IsDone() && !detail::SliceExhausted()); }
    void await_suspend(std::coroutine_handle<>) const {
        WaitUntil([](const std::shared_ptr<Op>& keep) { return keep->IsDone(); }, op).await_suspend({});
    }
    void await_resume() const noexcept {}
};

struct TaskHandleAwaiter {
    TaskHandle handle;
    bool await_ready() const { return handle.IsDone() && !detail::SliceExhausted(); }
    void await_suspend(std::coroutine_handle<>) const {
        auto state = handle.state();
        WaitUntil([](const auto& s) { return !s || s->done; }, state).await_suspend({});
        if (state) detail::AddWaiter(*state);
    }
    void await_resume() const noexcept {}
};

struct Task::promise_type {
    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    // Everything a task may await goes through here.
    NextFrame await_transform(NextFrame a) { return a; }
    WaitForSeconds await_transform(WaitForSeconds a) { return a; }
    WaitForSecondsRealtime await_transform(WaitForSecondsRealtime a) { return a; }
    WaitUntil await_transform(WaitUntil a) { return a; }
    TaskHandleAwaiter await_transform(TaskHandle h) { return {std::move(h)}; }
    // A nested task starts on the same behaviour and is awaited to its end.
    TaskHandleAwaiter await_transform(Task t) { return {detail::StartSubTask(std::move(t))}; }
    template <Awaitable Op>
    OperationAwaiter<Op> await_transform(std::shared_ptr<Op> op) {
        return {std::move(op)};
    }
};

}  // namespace Engine
