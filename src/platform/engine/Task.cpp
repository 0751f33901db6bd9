/*
 * Records on the running task what it waits for. Each await_suspend fills in that task's wait; the
 * coroutine handle passed in goes unused, as TaskState has its own.
 */
#include "platform/engine/Task.h"

#include <cassert>
#include <exception>

namespace Engine {

namespace {
TaskWait& CurrentWait() {
    TaskState* t = detail::CurrentTask();
    assert(t && "a frame task awaited outside the task scheduler");
    return t->wait;
}
}  // namespace

void NextFrame::await_suspend(std::coroutine_handle<>) const {
    auto& w = CurrentWait();
    w.kind = TaskWait::Kind::Frame;
    w.frame = detail::FrameCount();
}

void WaitForSeconds::await_suspend(std::coroutine_handle<>) const {
    auto& w = CurrentWait();
    w.kind = TaskWait::Kind::ScaledTime;
    // A point on the clock, not a duration: at scaled time 10, a wait of 2 ends at 12.
    w.until = detail::ScaledTime() + seconds;
}

void WaitForSecondsRealtime::await_suspend(std::coroutine_handle<>) const {
    auto& w = CurrentWait();
    w.kind = TaskWait::Kind::RealTime;
    w.until = detail::RealTime() + seconds;
}

void WaitUntil::await_suspend(std::coroutine_handle<>) const {
    auto& w = CurrentWait();
    w.kind = TaskWait::Kind::Condition;
    w.ready = predicate;
}

void Task::promise_type::unhandled_exception() {
    try {
        // Rethrown to learn its type. The exception stops here, and the coroutine goes on to its
        // final suspension.
        throw;
    } catch (const std::exception& e) {
        detail::LogTaskException(e.what());
    } catch (...) {
        detail::LogTaskException("unknown exception");
    }
}

}  // namespace Engine
