// The component task kind of a game download's failure pass: one file fetched again on its
// own component, reconnecting with growing waits, reported as success or failure.
#pragma once

#include <functional>

#include "launch/ReconnectingFileTask.h"

namespace Tovela {

class DownLoadGameTask : public ReconnectingFileTask {
public:
    using ResultCallBack = std::function<void(const VersionFileInfoPtr&, bool)>;

    void SetEvent(ResultCallBack onResult, std::function<void(uint64_t)> onSize);
    void StartDownLoad(VersionFileInfoPtr info);

    bool busy = false;
    ResultCallBack onDownLoadResult;
    int curReconnectCount = 0;

    static void Reflect(Engine::TypeBuilder<DownLoadGameTask>& b);

protected:
    bool LaunchTimeUpdate() const override { return false; }
    int& RetryCounter() override { return curReconnectCount; }
    void Report(bool stored, EUpdateError failure) override;
};

}  // namespace Tovela
