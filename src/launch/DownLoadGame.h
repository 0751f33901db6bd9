// The lobby's download of one game's package: the download driver core with the game options.
// One component per game, copied by the update manager from its template: `Check` answers how
// many bytes of the game are missing or changed, `StartDown` fetches them, reports per-game
// progress each frame, rewrites the local manifest after the last file and reports the result.
// When the files do not fit the free space nothing is downloaded and the result is false.
//
// Files that still fail after their own retries get one more pass through the reconnecting
// task kind; what fails again is reported as a false result (and `Check` then tells the lobby
// what is still missing). Crash safety as for the launch-time update.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "launch/DownLoadGameTask.h"
#include "launch/DownLoadGameTaskPlus.h"
#include "launch/DownloadDriver.h"

namespace Tovela {

class DownLoadGame : public DownloadDriver {
public:
    using NeedDownLoadCallBack = std::function<void(const std::string&, uint64_t)>;
    using ProgressCallBack = std::function<void(const std::string&, uint64_t, uint64_t)>;
    using ResultCallBack = std::function<void(const std::string&, bool)>;

    DownLoadGame() : DownloadDriver(DownloadOptions::ForGame()) {}

    void Init(const std::string& gameName, NeedDownLoadCallBack needDownLoad);
    void Check();
    void StartDown(ProgressCallBack downloadProgress, ResultCallBack onResult);

    std::string gameName;
    NeedDownLoadCallBack needDownLoad;
    ProgressCallBack downloadProgress;
    ResultCallBack onResult;
    Engine::Ref<DownLoadGameTask> downLoadGameTask;
    std::vector<Engine::Ref<DownLoadGameTask>> downLoadList;

    static void Reflect(Engine::TypeBuilder<DownLoadGame>& b);

private:
    Engine::Task StartDownLoadTask();
    Engine::Task FailurePass();
    void OnDownLoadResult(const VersionFileInfoPtr& info, bool success);
    void OnDownloadSize(uint64_t) {}
    std::shared_ptr<DownloadFileTask> MakeTask() override;
    void ReportProgress() override;
    void OnRunEnd() override;
    void OnNoSpace() override;
    void WriteGameVersionInfo();

    bool inFailurePass_ = false;
};

}  // namespace Tovela
