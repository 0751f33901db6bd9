// The launch-time download driver: the download driver core with the launch-time options. It
// takes the update manager's queue of changed files and their total size, reports the summed
// progress each frame, rewrites the local manifest (with the target's version) after the last
// file and reports success (0.1 s later) or the first failure's code. When the files do not fit
// the free space nothing is downloaded, `spaceShortfall` says by how much, and the answer is
// `NetError` (the loading screen shows the shortfall's own text).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "launch/DownloadDriver.h"
#include "launch/EUpdateError.h"
#include "launch/InitDownLoadGameTask.h"
#include "launch/InitDownLoadGameTaskPlus.h"

namespace Tovela {

class InitDownLoadGame : public DownloadDriver {
public:
    InitDownLoadGame() : DownloadDriver(DownloadOptions::ForLaunchUpdate()) {}

    void SetEvent(std::function<void()> onUpdateSuccess, std::function<void(uint64_t, uint64_t)> progress,
                  std::function<void(EUpdateError)> onUpdateError);
    void StartDownLoad(VersionFileQueuePtr queue, uint64_t total);

    std::function<void()> onUpdateSuccess;
    std::function<void(uint64_t, uint64_t)> downloadProgress;
    std::function<void(EUpdateError)> onUpdateError;
    Engine::Ref<InitDownLoadGameTask> downLoadGameTask;  // kept for the scene; unused
    std::vector<Engine::Ref<InitDownLoadGameTask>> downLoadList;

    static void Reflect(Engine::TypeBuilder<InitDownLoadGame>& b);

private:
    Engine::Task StartDownLoadTask();
    std::shared_ptr<DownloadFileTask> MakeTask() override;
    void ReportProgress() override;
    void OnRunEnd() override;
    void OnNoSpace() override;
    void WriteGameVersionInfo();
    static Engine::Task SuccessLater(std::function<void()> onSuccess);
};

}  // namespace Tovela
