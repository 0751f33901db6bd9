// The lobby's download of one game's package. One component per game, copied by the update
// manager from its template: `Check` answers how many bytes of the game are missing or changed,
// `StartDown` fetches them (one new task per frame), reports per-game progress each frame,
// rewrites the local manifest after the last file and reports the result.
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
#include "launch/VersionFileInfo.h"
#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

namespace Tovela {

class DownLoadGame : public Engine::Behaviour {
public:
    using NeedDownLoadCallBack = std::function<void(const std::string&, uint64_t)>;
    using ProgressCallBack = std::function<void(const std::string&, uint64_t, uint64_t)>;
    using ResultCallBack = std::function<void(const std::string&, bool)>;

    void Init(const std::string& gameName, NeedDownLoadCallBack needDownLoad);
    void Check();
    void StartDown(ProgressCallBack downloadProgress, ResultCallBack onResult);

    void Update() override;

    std::string gameName;
    VersionFileQueuePtr needDownLoadQueue;
    uint64_t needDownLoadSize = 0;
    uint64_t curDownLoadSize = 0;
    std::unordered_map<std::string, VersionFileInfoPtr> needDownLoadDict;
    std::vector<VersionFileInfoPtr> failList;
    NeedDownLoadCallBack needDownLoad;
    ProgressCallBack downloadProgress;
    ResultCallBack onResult;
    Engine::Ref<DownLoadGameTask> downLoadGameTask;
    std::vector<Engine::Ref<DownLoadGameTask>> downLoadList;
    std::vector<std::shared_ptr<DownLoadGameTaskPlus>> downLoadTaskList;
    std::vector<std::shared_ptr<DownLoadGameTaskPlus>> downLoadSizeList;
    bool update = false;

    static void Reflect(Engine::TypeBuilder<DownLoadGame>& b);

private:
    Engine::Task StartDownLoadTask();
    Engine::Task FailurePass();
    void OnDownLoadResult(const VersionFileInfoPtr& info, bool success);
    void OnDownloadSize(uint64_t) {}
    void WriteGameVersionInfo();

    bool inFailurePass_ = false;
};

}  // namespace Tovela
