// The awaitable base of the game download's per-file task: a frame task may wait on it
// while `IsDone()` is false; the driver advances it once per frame.
#pragma once

namespace Tovela {

class DownLoadGameTaskPlusOperation {
public:
    virtual ~DownLoadGameTaskPlusOperation() = default;
    // True while the task stays in progress.
    virtual bool Advance() = 0;
    // The request exists and is done.
    virtual bool IsDone() const = 0;
};

}  // namespace Tovela
