/*
 * Carries one file record at a time: starting marks the task busy and launches the transfer, and
 * the outcome goes to the result callback together with the record.
 */
#include "launch/InitDownLoadGameTask.h"

#include "platform/engine/Log.h"

namespace Tovela {

void InitDownLoadGameTask::SetEvent(ResultCallBack onResult, std::function<void(uint64_t)> onSize) {
    onDownLoadResult = std::move(onResult);
    onDownloadSize = std::move(onSize);
}

void InitDownLoadGameTask::StartDownLoad(VersionFileInfoPtr info) {
    fileInfo = std::move(info);
    busy = true;
    curRetryCount = 0;
    StartTask(DownLoadFile());
}

void InitDownLoadGameTask::OnRequestFailed(const std::string& url) {
    Engine::Log::Error("下载文件" + fileInfo->path + " 失败 地址= " + url);
}

// `failure` is ignored when the file was stored. Busy is cleared before the callback, so a
// callback that starts the next file here does not have its busy mark wiped afterwards.
void InitDownLoadGameTask::Report(bool stored, EUpdateError failure) {
    busy = false;
    if (onDownLoadResult) onDownLoadResult(fileInfo, stored ? EUpdateError::None : failure);
}

void InitDownLoadGameTask::Reflect(Engine::TypeBuilder<InitDownLoadGameTask>& b) {
    b.Field("busy", &InitDownLoadGameTask::busy)
        .Field("curDownLoadSize", &InitDownLoadGameTask::curDownLoadSize)
        .Field("retryCount", &InitDownLoadGameTask::retryCount)
        .Field("curRetryCount", &InitDownLoadGameTask::curRetryCount);
}

}  // namespace Tovela
