#include "launch/InitDownLoadGame.h"

#include "launch/GloablVersionTool.h"
#include "launch/UpdateManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "util/AtomicFile.h"

namespace Tovela {

void InitDownLoadGame::SetEvent(std::function<void()> success, std::function<void(uint64_t, uint64_t)> progress,
                                std::function<void(EUpdateError)> error) {
    onUpdateSuccess = std::move(success);
    downloadProgress = std::move(progress);
    onUpdateError = std::move(error);
}

void InitDownLoadGame::StartDownLoad(VersionFileQueuePtr queue, uint64_t total) {
    needDownLoadQueue = std::move(queue);
    needDownLoadSize = total;
    StartTask(StartDownLoadTask());
}

Engine::Task InitDownLoadGame::StartDownLoadTask() {
    firstFailure_ = EUpdateError::None;
    // Failures of an earlier run were answered already; this run starts clean.
    failList.clear();
    if (!needDownLoadQueue || needDownLoadQueue->empty()) {
        // Nothing changed: the run is complete at once.
        Finish();
        co_return;
    }
    for (const auto& record : *needDownLoadQueue) needDownLoadDict[record->path] = record;

    AtomicFile::SweepStale(Engine::Application::persistentDataPath());
    auto* manager = UpdateManager::Instance();
    if (!manager->localVersionInfo) manager->localVersionInfo = GloablVersionTool::EnsureLocalVersion();
    GloablVersionTool::SaveLocalVersionExcept(*manager->localVersionInfo, *needDownLoadQueue);

    // Copy the queue: a record reported while starting must not disturb the walk.
    VersionFileQueue queue = *needDownLoadQueue;
    for (const auto& record : queue) {
        auto task = std::make_shared<InitDownLoadGameTaskPlus>(
            [this](const VersionFileInfoPtr& info, EUpdateError e) { OnDownLoadResult(info, e); },
            [this](uint64_t n) { OnDownloadSize(n); });
        task->StartDownLoad(record);
        downLoadTaskList.push_back(task);
        downLoadSizeList.push_back(task);
        co_await Engine::NextFrame();
    }
    update = true;
}

void InitDownLoadGame::Update() {
    if (!update) return;
    // A finished task leaves the list; the one behind it moves up and is examined this tick.
    // Tasks added by a callback during the walk are kept for the next tick.
    size_t kept = 0, walked = downLoadTaskList.size();
    for (size_t i = 0; i < walked; ++i) {
        auto task = downLoadTaskList[i];
        if (task->Advance()) downLoadTaskList[kept++] = std::move(task);
    }
    for (size_t i = walked; i < downLoadTaskList.size(); ++i) downLoadTaskList[kept++] = std::move(downLoadTaskList[i]);
    downLoadTaskList.resize(kept);
    if (downLoadTaskList.empty()) return;
    uint64_t sum = 0;
    for (const auto& task : downLoadSizeList) sum += task->curDownLoadSize;
    curDownLoadSize = sum;
    if (downloadProgress) downloadProgress(curDownLoadSize, needDownLoadSize);
}

void InitDownLoadGame::OnDownLoadResult(const VersionFileInfoPtr& info, EUpdateError error) {
    // A repeated path's second task may report after the run has ended: the run answers once.
    if (needDownLoadDict.erase(info->path) == 0) return;
    if (error != EUpdateError::None) {
        failList.push_back(info);
        if (firstFailure_ == EUpdateError::None) firstFailure_ = error;
    }
    if (!needDownLoadDict.empty()) return;
    Finish();
}

void InitDownLoadGame::Finish() {
    WriteGameVersionInfo();
    if (!failList.empty()) {
        EUpdateError code = firstFailure_ == EUpdateError::None ? EUpdateError::NetError : firstFailure_;
        if (onUpdateError) onUpdateError(code);
    } else {
        if (downloadProgress) downloadProgress(needDownLoadSize, needDownLoadSize);
        UpdateManager::Instance()->StartTask(SuccessLater(onUpdateSuccess));
        update = false;
    }
    for (auto& task : downLoadList)
        if (task) Engine::Object::Destroy(task->gameObject());
    downLoadList.clear();
}

Engine::Task InitDownLoadGame::SuccessLater(std::function<void()> onSuccess) {
    co_await Engine::WaitForSeconds(0.1f);
    if (onSuccess) onSuccess();
}

void InitDownLoadGame::WriteGameVersionInfo() {
    auto* manager = UpdateManager::Instance();
    if (!manager->localVersionInfo) return;
    if (manager->remoteVersionInfo) manager->localVersionInfo->version = manager->remoteVersionInfo->version;
    GloablVersionTool::SaveLocalVersion(*manager->localVersionInfo);
}

void InitDownLoadGame::Reflect(Engine::TypeBuilder<InitDownLoadGame>& b) {
    b.Field("downLoadGameTask", &InitDownLoadGame::downLoadGameTask);
}

}  // namespace Tovela
