// One file of the remote manifest fetched for the scripts from a base URL of their choice,
// verified against its record, stored in place and recorded in the local manifest. Failures
// are reported once through `onDownLoadError` (3 for a failed request or a refused path, 4
// for bytes that do not match the record); there is no retry.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "launch/TaskBase.h"
#include "launch/VersionFileInfo.h"
#include "platform/engine/Task.h"

namespace Tovela {

class DownLoadTask : public TaskBase {
public:
    bool Advance() override { return !isDone && !failed; }
    bool IsDone() const override { return isDone; }

    // The download itself; awaited by the manager's task.
    Engine::Task DownLoad();

    std::string remoteUrl;
    VersionFileInfoPtr targetVFInfo;
    std::function<void(uint64_t, uint64_t)> downloadProgress;
    uint64_t needDownLoadSize = 0;
    uint64_t curDownLoadSize = 0;
    std::function<void(int)> onDownLoadError;
    int tryCount = 1;  // read by nothing
    std::string saveABPath;
    bool isDone = false;
    bool failed = false;
    std::vector<uint8_t> fileBytes;
};

}  // namespace Tovela
