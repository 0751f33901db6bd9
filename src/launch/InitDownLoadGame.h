// The launch-time download driver: takes the update manager's queue of changed files and their
// total size, gives every file its own task (one new task per frame; the web layer's cap keeps
// the transfers in flight bounded), reports the summed progress each frame, rewrites the local
// manifest after the last file and reports success (0.1 s later) or the failure's code.
//
// Crash safety: before the first file is replaced, the manifest on disk drops the records of
// the files about to change, so a kill at any moment leaves a manifest that names only files
// that are complete; the full manifest is written once every file has been reported.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "launch/EUpdateError.h"
#include "launch/InitDownLoadGameTask.h"
#include "launch/InitDownLoadGameTaskPlus.h"
#include "launch/VersionFileInfo.h"
#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

namespace Tovela {

class InitDownLoadGame : public Engine::Behaviour {
public:
    void SetEvent(std::function<void()> onUpdateSuccess, std::function<void(uint64_t, uint64_t)> progress,
                  std::function<void(EUpdateError)> onUpdateError);
    void StartDownLoad(VersionFileQueuePtr queue, uint64_t total);

    void Update() override;

    std::function<void()> onUpdateSuccess;
    std::function<void(uint64_t, uint64_t)> downloadProgress;
    std::function<void(EUpdateError)> onUpdateError;
    uint64_t needDownLoadSize = 0;
    uint64_t curDownLoadSize = 0;
    std::unordered_map<std::string, VersionFileInfoPtr> needDownLoadDict;
    std::vector<VersionFileInfoPtr> failList;
    Engine::Ref<InitDownLoadGameTask> downLoadGameTask;  // kept for the scene; unused
    std::vector<Engine::Ref<InitDownLoadGameTask>> downLoadList;
    std::vector<std::shared_ptr<InitDownLoadGameTaskPlus>> downLoadTaskList;
    std::vector<std::shared_ptr<InitDownLoadGameTaskPlus>> downLoadSizeList;
    VersionFileQueuePtr needDownLoadQueue;
    bool update = false;

    static void Reflect(Engine::TypeBuilder<InitDownLoadGame>& b);

private:
    Engine::Task StartDownLoadTask();
    void OnDownLoadResult(const VersionFileInfoPtr& info, EUpdateError error);
    void OnDownloadSize(uint64_t) {}
    void WriteGameVersionInfo();
    void Finish();
    static Engine::Task SuccessLater(std::function<void()> onSuccess);

    EUpdateError firstFailure_ = EUpdateError::None;
};

}  // namespace Tovela
