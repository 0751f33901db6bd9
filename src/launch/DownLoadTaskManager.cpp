/*
 * Runs one download per AddTask call: it looks the name up in the remote manifest, resolves the
 * local path, then fills a DownLoadTask and awaits it. Calls are not queued, so several can be in
 * progress together.
 */
#include "launch/DownLoadTaskManager.h"

#include <memory>

#include "launch/DownLoadTask.h"
#include "launch/EUpdateError.h"
#include "launch/FileFetch.h"
#include "launch/GloablVersionTool.h"
#include "platform/engine/Log.h"

namespace Tovela {

void DownLoadTaskManager::AddTask(const std::string& remoteUrl, const std::string& fileName,
                                  std::function<void(uint64_t, uint64_t)> progress,
                                  std::function<void(int)> onUpdateError,
                                  std::function<void(const std::string&)> onDownSuccess) {
    StartTask(Run(remoteUrl, fileName, std::move(progress), std::move(onUpdateError), std::move(onDownSuccess)));
}

// The strings are taken by value because the coroutine can outlive the AddTask call whose
// references it was started with.
Engine::Task DownLoadTaskManager::Run(std::string remoteUrl, std::string fileName,
                                      std::function<void(uint64_t, uint64_t)> progress,
                                      std::function<void(int)> onUpdateError,
                                      std::function<void(const std::string&)> onDownSuccess) {
    auto record = GloablVersionTool::GetRemoreVersionFileInfo(fileName);
    if (!record) {
        Engine::Log::Error("AddTask: the remote manifest does not list " + fileName);
        // An unlisted name gets the same code as a failed request, though nothing was sent.
        if (onUpdateError) onUpdateError(static_cast<int>(EUpdateError::NetError));
        co_return;
    }
    auto target = FileFetch::LocalPathOf(*record);
    if (!target) {
        if (onUpdateError) onUpdateError(static_cast<int>(EUpdateError::NetError));
        co_return;
    }
    auto task = std::make_shared<DownLoadTask>();
    task->remoteUrl = remoteUrl;
    task->targetVFInfo = record;
    task->needDownLoadSize = record->size;
    task->saveABPath = *target;
    task->downloadProgress = std::move(progress);
    // From here on the task reports errors itself; the callback has been moved away.
    task->onDownLoadError = std::move(onUpdateError);
    co_await task->DownLoad();
    // Silent because the task has already reported the failure; a second report would reach the
    // scripts twice.
    if (!task->isDone) co_return;
    if (onDownSuccess) onDownSuccess(fileName);
}

}  // namespace Tovela
