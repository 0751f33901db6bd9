// The awaitable base of the scripts' single-file task: a frame task may wait on it while
// `IsDone()` is false.
#pragma once

namespace Tovela {

class TaskBase {
public:
    virtual ~TaskBase() = default;
    // True while the task stays in progress.
    virtual bool Advance() = 0;
    virtual bool IsDone() const = 0;
};

}  // namespace Tovela
