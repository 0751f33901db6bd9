// The one awaitable interface of the download tasks (the drivers' per-file task and the
// scripts' single-file task): a frame task may wait on one while `IsDone()` is false; no current
// value; resetting does nothing.
#pragma once

namespace Tovela {

class TaskBase {
public:
    virtual ~TaskBase() = default;
    // True while the task stays in progress.
    virtual bool Advance() = 0;
    // The request exists and is done.
    virtual bool IsDone() const = 0;
};

}  // namespace Tovela
