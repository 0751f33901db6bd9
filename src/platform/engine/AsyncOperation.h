// An operation that finishes on a later frame (a scene load, a bundle request). Frame tasks
// await it through `IsDone()`; `completed` fires once when it finishes.
#pragma once

#include <functional>

#include "platform/engine/Event.h"

namespace Engine {

class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool IsDone() const { return isDone_; }
    bool isDone() const { return isDone_; }
    float progress() const { return isDone_ ? 1.f : progress_; }
    // Scene loads wait at 0.9 while this is false.
    bool allowSceneActivation = true;
    Event<AsyncOperation*> completed;

    void SetProgress(float p) { progress_ = p; }
    void Finish() {
        if (isDone_) return;
        isDone_ = true;
        completed.Invoke(this);
    }

private:
    bool isDone_ = false;
    float progress_ = 0;
};

}  // namespace Engine
