/*
 * Checks and downloads one game's files: Check obtains the queue and its byte total, StartDown
 * runs that queue through the inherited RunFiles, and the overrides pass progress, lack of space
 * and the end of the run on to the callbacks. Check has to come before StartDown, because without
 * a queue the run ends at once with a false result. Files left in failList after the first run are
 * fetched once more by DownLoadGameTask components, and inFailurePass_ tells the two run ends
 * apart.
 */
#include "launch/DownLoadGame.h"

#include "launch/GloablVersionTool.h"
#include "launch/UpdateManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

using Engine::Log;

namespace Tovela {

void DownLoadGame::Init(const std::string& name, NeedDownLoadCallBack cb) {
    gameObject()->SetActive(true);
    gameName = name;
    gameObject()->SetName(name);
    needDownLoad = std::move(cb);
}

void DownLoadGame::Check() {
    needDownLoadSize = 0;
    needDownLoadQueue = GloablVersionTool::GetGameNeedDownLoad(gameName, needDownLoadSize);
    // A null queue is announced as 0 bytes, whatever needDownLoadSize holds.
    if (needDownLoad) needDownLoad(gameName, needDownLoadQueue ? needDownLoadSize : 0);
}

void DownLoadGame::StartDown(ProgressCallBack progress, ResultCallBack result) {
    downloadProgress = std::move(progress);
    onResult = std::move(result);
    StartTask(StartDownLoadTask());
}

Engine::Task DownLoadGame::StartDownLoadTask() {
    if (!needDownLoadQueue) {
        if (onResult) onResult(gameName, false);
        if (UpdateManager::LogSwitch()) Log::Info(gameName + " needDownLoadQueue == nil");
        co_return;
    }
    ClearRun();
    // Reset so that each new start has its own retry pass.
    inFailurePass_ = false;
    co_await RunFiles();
}

std::shared_ptr<DownloadFileTask> DownLoadGame::MakeTask() {
    return std::make_shared<DownLoadGameTaskPlus>(
        [this](const VersionFileInfoPtr& info, bool ok) { OnDownLoadResult(info, ok); },
        [this](uint64_t n) { OnDownloadSize(n); });
}

void DownLoadGame::ReportProgress() {
    if (downloadProgress) downloadProgress(gameName, curDownLoadSize, needDownLoadSize);
}

void DownLoadGame::OnNoSpace() {
    if (onResult) onResult(gameName, false);
}

void DownLoadGame::OnDownLoadResult(const VersionFileInfoPtr& info, bool success) {
    // The bool carries no reason, so a digest mismatch also reaches OnFileResult as NetError.
    OnFileResult(info, success ? EUpdateError::None : EUpdateError::NetError);
}

void DownLoadGame::OnRunEnd() {
    // Saved before any result goes out and also when files failed, so the records gathered so far
    // are on disk by the time the lobby reacts.
    WriteGameVersionInfo();
    for (size_t i = downLoadList.size(); i-- > 0;)
        if (downLoadList[i]) Engine::Object::Destroy(downLoadList[i]->gameObject());
    downLoadList.clear();

    const bool log = UpdateManager::LogSwitch();
    if (!failList.empty()) {
        if (log) Log::Info(gameName + "下载有失败的,处理失败的");
        if (!inFailurePass_) {
            // No result is reported yet; the lobby hears one only after the retries have ended.
            StartTask(FailurePass());
            return;
        }
        // The second pass failed too: the lobby hears it, and a new check shows what is missing.
        failList.clear();
        inFailurePass_ = false;
        if (onResult) onResult(gameName, false);
        Check();
        return;
    }
    if (log) Log::Info(gameName + "下载全部成功");
    inFailurePass_ = false;
    if (onResult) onResult(gameName, true);
    Check();
}

Engine::Task DownLoadGame::FailurePass() {
    inFailurePass_ = true;
    co_await Engine::WaitForSeconds(0.05f);
    std::vector<VersionFileInfoPtr> retry;
    // The swap leaves failList empty, so afterwards it holds only failures of this pass. Were the
    // old entries kept, a fully successful retry would still be reported as false.
    retry.swap(failList);
    const bool log = UpdateManager::LogSwitch();
    for (const auto& record : retry) {
        // Every record is entered before the first task starts; the path is the key, so a file
        // that failed twice takes one entry.
        needDownLoadDict[record->path] = record;
        if (log) Log::Info(record->path + "启动重试下载");
    }
    for (const auto& record : retry) {
        DownLoadGameTask* task = nullptr;
        if (downLoadGameTask) {
            auto* copy = Engine::Object::Instantiate(downLoadGameTask->gameObject(), transform());
            task = copy->GetComponent<DownLoadGameTask>();
        }
        // Used when no template is set or its copy carries no DownLoadGameTask.
        if (!task) task = Engine::GameObject::Create(record->path, transform())->AddComponent<DownLoadGameTask>();
        task->gameObject()->SetActive(true);
        task->SetEvent([this](const VersionFileInfoPtr& info, bool ok) { OnDownLoadResult(info, ok); },
                       [this](uint64_t n) { OnDownloadSize(n); });
        downLoadList.emplace_back(task);
        task->StartDownLoad(record);
        // One start per frame: ten failed files are started over ten frames.
        co_await Engine::NextFrame();
    }
    // Raised only after the loop, when every retry has been started.
    update = true;
}

void DownLoadGame::WriteGameVersionInfo() {
    auto* manager = UpdateManager::Instance();
    if (manager->localVersionInfo) GloablVersionTool::SaveLocalVersion(*manager->localVersionInfo);
}

void DownLoadGame::Reflect(Engine::TypeBuilder<DownLoadGame>& b) {
    b.Field("gameName", &DownLoadGame::gameName).Field("downLoadGameTask", &DownLoadGame::downLoadGameTask);
}

}  // namespace Tovela
