#include "launch/DownLoadGame.h"

#include "launch/GloablVersionTool.h"
#include "launch/UpdateManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "util/AtomicFile.h"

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
    failList.clear();
    inFailurePass_ = false;
    for (const auto& record : *needDownLoadQueue) needDownLoadDict[record->path] = record;

    auto* manager = UpdateManager::Instance();
    if (!manager->localVersionInfo) manager->localVersionInfo = GloablVersionTool::EnsureLocalVersion();
    GloablVersionTool::SaveLocalVersionExcept(*manager->localVersionInfo, *needDownLoadQueue);

    VersionFileQueue queue = *needDownLoadQueue;
    for (const auto& record : queue) {
        auto task = std::make_shared<DownLoadGameTaskPlus>(
            [this](const VersionFileInfoPtr& info, bool ok) { OnDownLoadResult(info, ok); },
            [this](uint64_t n) { OnDownloadSize(n); });
        task->StartDownLoad(record);
        downLoadTaskList.push_back(task);
        downLoadSizeList.push_back(task);
        co_await Engine::NextFrame();
    }
    update = true;
}

void DownLoadGame::Update() {
    if (!update) return;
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
    if (downloadProgress) downloadProgress(gameName, curDownLoadSize, needDownLoadSize);
}

void DownLoadGame::OnDownLoadResult(const VersionFileInfoPtr& info, bool success) {
    // A repeated path's second task may report after the run has ended: the run answers once.
    if (needDownLoadDict.erase(info->path) == 0) return;
    if (!success) failList.push_back(info);
    if (!needDownLoadDict.empty()) return;

    WriteGameVersionInfo();
    for (size_t i = downLoadList.size(); i-- > 0;)
        if (downLoadList[i]) Engine::Object::Destroy(downLoadList[i]->gameObject());
    downLoadList.clear();

    const bool log = UpdateManager::LogSwitch();
    if (!failList.empty()) {
        if (log) Log::Info(gameName + "下载有失败的,处理失败的");
        if (!inFailurePass_) {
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
    retry.swap(failList);
    const bool log = UpdateManager::LogSwitch();
    for (const auto& record : retry) {
        needDownLoadDict[record->path] = record;
        if (log) Log::Info(record->path + "启动重试下载");
    }
    for (const auto& record : retry) {
        DownLoadGameTask* task = nullptr;
        if (downLoadGameTask) {
            auto* copy = Engine::Object::Instantiate(downLoadGameTask->gameObject(), transform());
            task = copy->GetComponent<DownLoadGameTask>();
        }
        if (!task) task = Engine::GameObject::Create(record->path, transform())->AddComponent<DownLoadGameTask>();
        task->gameObject()->SetActive(true);
        task->SetEvent([this](const VersionFileInfoPtr& info, bool ok) { OnDownLoadResult(info, ok); },
                       [this](uint64_t n) { OnDownloadSize(n); });
        downLoadList.emplace_back(task);
        task->StartDownLoad(record);
        co_await Engine::NextFrame();
    }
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
