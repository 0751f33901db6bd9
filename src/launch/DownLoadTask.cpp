/*
 * Fetches one file for a coroutine that awaits DownLoad, reporting progress each frame, then
 * landing the bytes and updating the local manifest. The URL, record, size and target path must be
 * set beforehand. The awaiting code reads the outcome from isDone, while failures also go to
 * onDownLoadError.
 */
#include "launch/DownLoadTask.h"

#include "launch/EUpdateError.h"
#include "launch/FileFetch.h"
#include "launch/FileLanding.h"
#include "launch/GloablVersionTool.h"
#include "launch/UpdateManager.h"
#include "platform/engine/Log.h"
#include "platform/web/WebRequest.h"

using Engine::Log;

namespace Tovela {

Engine::Task DownLoadTask::DownLoad() {
    auto fail = [this](EUpdateError code) {
        failed = true;
        if (onDownLoadError) onDownLoadError(static_cast<int>(code));
    };
    FileLanding landing(saveABPath, needDownLoadSize);
    auto request = Engine::WebRequest::Get(FileFetch::Join(remoteUrl, targetVFInfo->path));
    landing.Prepare(*request);
    request->SendWebRequest();
    while (true) {
        // Tested before IsDone, so a request that ended in error can't leave the loop and have its
        // response landed.
        if (request->isNetworkError() || request->isHttpError()) {
            Log::Warning("download of " + targetVFInfo->path + " failed: " + request->error());
            fail(EUpdateError::NetError);
            co_return;
        }
        if (request->IsDone()) break;
        // Progress 0.5 of 2000 bytes is reported as 1000.
        curDownLoadSize = static_cast<uint64_t>(request->downloadProgress() * static_cast<double>(needDownLoadSize));
        if (downloadProgress) downloadProgress(curDownLoadSize, needDownLoadSize);
        co_await Engine::NextFrame();
    }
    if (UpdateManager::LogSwitch()) Log::Info(targetVFInfo->path + "下载完毕");

    // The manifest on disk stops naming the old file before it is replaced.
    GloablVersionTool::SaveLocalVersionExcept(*GloablVersionTool::EnsureLocalVersion(), VersionFileQueue{targetVFInfo});
    std::string detail;
    switch (landing.Land(*request, targetVFInfo.get(), &detail)) {
        case FileLanding::Result::Mismatch:
            Log::Error("refused " + targetVFInfo->path + ": the bytes do not match the manifest (" + detail + ")");
            fail(EUpdateError::MD5Error);
            co_return;
        // Shares its code with a failed request; only the log line tells them apart.
        case FileLanding::Result::WriteFailed:
            Log::Error("cannot store " + saveABPath + ": " + detail);
            fail(EUpdateError::NetError);
            co_return;
        case FileLanding::Result::Stored:
            break;
    }
    // Reached only after Stored, so a refused or unwritten file is not recorded.
    GloablVersionTool::UpdateLocalVersion(targetVFInfo);
    // The landed size replaces the last estimate.
    curDownLoadSize = landing.landedSize();
    if (downloadProgress) downloadProgress(curDownLoadSize, needDownLoadSize);
    isDone = true;
}

}  // namespace Tovela
