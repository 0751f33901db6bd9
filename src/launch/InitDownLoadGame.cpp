/*
 * Runs a batch of downloads on the inherited driver and turns its outcome into the callbacks given
 * to SetEvent. StartDownLoad stores the queue and total, and a frame task then clears the previous
 * run and hands over to RunFiles, or ends at once when there is nothing to fetch. SetEvent belongs
 * before StartDownLoad, since an unset callback is silently skipped.
 */
#include "launch/InitDownLoadGame.h"

#include "launch/GloablVersionTool.h"
#include "launch/UpdateManager.h"
#include "platform/engine/GameObject.h"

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
    // Failures of an earlier run were answered already; this run starts clean.
    ClearRun();
    if (!needDownLoadQueue || needDownLoadQueue->empty()) {
        // Nothing changed: the run is complete at once.
        OnRunEnd();
        co_return;
    }
    co_await RunFiles();
}

std::shared_ptr<DownloadFileTask> InitDownLoadGame::MakeTask() {
    return std::make_shared<InitDownLoadGameTaskPlus>(
        [this](const VersionFileInfoPtr& info, EUpdateError e) { OnFileResult(info, e); }, nullptr);
}

void InitDownLoadGame::ReportProgress() {
    if (downloadProgress) downloadProgress(curDownLoadSize, needDownLoadSize);
}

void InitDownLoadGame::OnNoSpace() {
    if (onUpdateError) onUpdateError(EUpdateError::NetError);
}

// The manifest is written before either answer goes out, so a listener that reads it from disk
// finds this run's save already attempted. A failed run whose first failure is still None answers
// NetError, because None is the code for a stored file.
void InitDownLoadGame::OnRunEnd() {
    WriteGameVersionInfo();
    if (!failList.empty()) {
        EUpdateError code = firstFailure_ == EUpdateError::None ? EUpdateError::NetError : firstFailure_;
        if (onUpdateError) onUpdateError(code);
    } else {
        // Ends the bar at its maximum whatever the running sum reached. An empty queue with total
        // 0 reports 0 of 0, so a listener must not divide by the maximum unchecked.
        if (downloadProgress) downloadProgress(needDownLoadSize, needDownLoadSize);
        UpdateManager::Instance()->StartTask(SuccessLater(onUpdateSuccess));
        update = false;
    }
    for (auto& task : downLoadList)
        if (task) Engine::Object::Destroy(task->gameObject());
    downLoadList.clear();
}

// Static, with the callback held by value, so nothing after the wait reads the driver.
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
