// A component task kind for one file of the launch-time update, reconnecting with growing
// waits. No driver starts it; it is kept for scenes and scripts that do.
#pragma once

#include <functional>

#include "launch/ReconnectingFileTask.h"

namespace Tovela {

class InitDownLoadGameTask : public ReconnectingFileTask {
public:
    using ResultCallBack = std::function<void(const VersionFileInfoPtr&, EUpdateError)>;

    void SetEvent(ResultCallBack onResult, std::function<void(uint64_t)> onSize);
    void StartDownLoad(VersionFileInfoPtr info);

    bool busy = false;
    ResultCallBack onDownLoadResult;
    int retryCount = 100;  // read by nothing
    int curRetryCount = 1;

    static void Reflect(Engine::TypeBuilder<InitDownLoadGameTask>& b);

protected:
    bool LaunchTimeUpdate() const override { return true; }
    int& RetryCounter() override { return curRetryCount; }
    void OnRequestFailed(const std::string& url) override;
    void Report(bool stored, EUpdateError failure) override;
};

}  // namespace Tovela
