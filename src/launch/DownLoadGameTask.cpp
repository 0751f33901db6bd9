/*
 * Starts one file's fetch on a component and turns its end into a bool. SetEvent belongs before
 * StartDownLoad, since a result without a callback is dropped.
 */
#include "launch/DownLoadGameTask.h"

namespace Tovela {

void DownLoadGameTask::SetEvent(ResultCallBack onResult, std::function<void(uint64_t)> onSize) {
    onDownLoadResult = std::move(onResult);
    onDownloadSize = std::move(onSize);
}

void DownLoadGameTask::StartDownLoad(VersionFileInfoPtr info) {
    fileInfo = std::move(info);
    busy = true;
    StartTask(DownLoadFile());
}

void DownLoadGameTask::Report(bool stored, EUpdateError /*failure*/) {
    // Cleared before the callback, so the listener already sees this task as idle.
    busy = false;
    if (onDownLoadResult) onDownLoadResult(fileInfo, stored);
}

void DownLoadGameTask::Reflect(Engine::TypeBuilder<DownLoadGameTask>& b) {
    b.Field("busy", &DownLoadGameTask::busy)
        .Field("curDownLoadSize", &DownLoadGameTask::curDownLoadSize)
        .Field("curReconnectCount", &DownLoadGameTask::curReconnectCount);
}

}  // namespace Tovela
