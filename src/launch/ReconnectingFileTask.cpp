#include "launch/ReconnectingFileTask.h"

#include "launch/FileFetch.h"
#include "launch/FileLanding.h"
#include "platform/engine/Log.h"
#include "platform/web/WebRequest.h"

using Engine::Log;

namespace Tovela {

Engine::Task ReconnectingFileTask::DownLoadFile() {
    VersionFileInfoPtr info = fileInfo;
    auto target = FileFetch::LocalPathOf(*info);
    if (!target) {
        Report(false, EUpdateError::NetError);
        co_return;
    }
    const std::string url = FileFetch::RemoteUrlOf(*info, LaunchTimeUpdate());
    FileLanding landing(*target, info->size);
    auto request = Engine::WebRequest::Get(url);
    landing.Prepare(*request);
    co_await request->SendWebRequest();

    FetchAttempts::Verdict verdict = FetchAttempts::Verdict::Retry;
    std::string why;
    if (request->isNetworkError() || request->isHttpError()) {
        OnRequestFailed(url);
        if (request->isHttpError()) {
            verdict = attempts_.OnHttpError();
        } else {
            verdict = FileFetch::ReadsPackage(LaunchTimeUpdate()) ? attempts_.OnUnreadableLocalFile()
                                                                  : attempts_.OnNetworkError();
        }
        why = request->error();
    } else {
        std::string detail;
        switch (landing.Land(*request, info.get(), &detail)) {
            case FileLanding::Result::Stored:
                FileFetch::RecordInLocal(info);
                curDownLoadSize = landing.landedSize();
                if (onDownloadSize) onDownloadSize(curDownLoadSize);
                Report(true, EUpdateError::None);
                co_return;
            case FileLanding::Result::WriteFailed:
                Log::Error("cannot store " + landing.target() + ": " + detail);
                Report(false, EUpdateError::NetError);
                co_return;
            case FileLanding::Result::Mismatch:
                verdict = attempts_.OnMismatch();
                why = "the bytes do not match the manifest (" + detail + ")";
                break;
        }
    }
    if (verdict == FetchAttempts::Verdict::GiveUp) {
        Log::Warning("download of " + info->path + " failed (attempt " + std::to_string(attempts_.attempts()) +
                     "): " + why + "; giving up");
        Report(false, attempts_.failure());
        co_return;
    }
    if (attempts_.ShouldWarn())
        Log::Warning("download of " + info->path + " failed (attempt " + std::to_string(attempts_.attempts()) +
                     "): " + why + "; retrying");
    StartTask(Reconnect());
}

Engine::Task ReconnectingFileTask::Reconnect() {
    int& counter = RetryCounter();
    ++counter;
    co_await Engine::WaitForSeconds(GetRetryWaitTime(counter));
    StartTask(DownLoadFile());
}

}  // namespace Tovela
