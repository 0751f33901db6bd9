// The awaitable base of the launch-time update's per-file task: a frame task may wait on it
// while `IsDone()` is false; the driver advances it once per frame.
#pragma once

namespace Tovela {

class InitDownLoadGameTaskPlusOperation {
public:
    virtual ~InitDownLoadGameTaskPlusOperation() = default;
    // True while the task stays in progress.
    virtual bool Advance() = 0;
    // The request exists and is done.
    virtual bool IsDone() const = 0;
};

}  // namespace Tovela
