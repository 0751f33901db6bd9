#include "launch/DownloadDriver.h"

#include "launch/GloablVersionTool.h"
#include "launch/UpdateManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/web/WebRequest.h"
#include "util/AtomicFile.h"

using Engine::Log;

namespace Tovela {

// ---------------------------------------------------------------- one file

DownloadFileTask::DownloadFileTask(DownloadOptions options, ResultCallBack onResult, SizeCallBack onSize)
    : onDownloadSize(std::move(onSize)),
      report_(std::move(onResult)),
      options_(options),
      fetch_(std::make_shared<FileFetch>(
          FileFetch::Options{options.retryMinSeconds, options.retryMaxSeconds, options.launchTimeUpdate})) {}

void DownloadFileTask::StartDownLoad(VersionFileInfoPtr info) {
    fileInfo = info;
    busy = true;
    fetch_->Start(std::move(info));
}

bool DownloadFileTask::Advance() {
    if (reported_) return false;
    switch (fetch_->Advance()) {
        case FileFetch::Step::Running:
            if (fetch_->Transferring()) {
                curDownLoadSize = fetch_->BytesSoFar();
                if (onDownloadSize) onDownloadSize(curDownLoadSize);
            }
            return true;
        case FileFetch::Step::Stored:
            reported_ = true;
            busy = false;
            FileFetch::RecordInLocal(fileInfo);
            if (options_.exactSizeWhenStored) {
                curDownLoadSize = fetch_->storedSize();
                if (onDownloadSize) onDownloadSize(curDownLoadSize);
            }
            if (report_) report_(fileInfo, EUpdateError::None);
            return false;
        case FileFetch::Step::Failed:
            reported_ = true;
            busy = false;
            if (report_) report_(fileInfo, fetch_->failure());
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- the run

void DownloadDriver::ClearRun() {
    firstFailure_ = EUpdateError::None;
    failList.clear();
    spaceShortfall.reset();
}

Engine::Task DownloadDriver::RunFiles() {
    const std::string& root = Engine::Application::persistentDataPath();
    if (!needDownLoadQueue->empty()) {
        if (auto shortfall = CheckFreeSpace(root, needDownLoadSize)) {
            // Nothing is fetched: a run that cannot land would only fill the disk to the brim.
            Log::Error(shortfall->Text());
            spaceShortfall = *shortfall;
            OnNoSpace();
            co_return;
        }
    }
    for (const auto& record : *needDownLoadQueue) needDownLoadDict[record->path] = record;

    AtomicFile::SweepStale(root);
    auto* manager = UpdateManager::Instance();
    if (!manager->localVersionInfo) manager->localVersionInfo = GloablVersionTool::EnsureLocalVersion();
    // Before the first file is replaced, the manifest on disk stops naming the files about to
    // change, so a kill at any moment leaves a manifest that names only complete files.
    GloablVersionTool::SaveLocalVersionExcept(*manager->localVersionInfo, *needDownLoadQueue);

    // Copy the queue: a record reported while starting must not disturb the walk.
    VersionFileQueue queue = *needDownLoadQueue;
    for (const auto& record : queue) {
        auto task = MakeTask();
        task->StartDownLoad(record);
        downLoadTaskList.push_back(task);
        downLoadSizeList.push_back(std::move(task));
        co_await Engine::NextFrame();
    }
    update = true;
}

void DownloadDriver::Update() {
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
    ReportProgress();
}

void DownloadDriver::OnFileResult(const VersionFileInfoPtr& info, EUpdateError error) {
    // A repeated path's second task may report after the run has ended: the run answers once.
    if (needDownLoadDict.erase(info->path) == 0) return;
    if (error != EUpdateError::None) {
        failList.push_back(info);
        if (firstFailure_ == EUpdateError::None) firstFailure_ = error;
    }
    if (!needDownLoadDict.empty()) return;
    OnRunEnd();
}

}  // namespace Tovela
