/*
 * Fetches one file as a chain of frame tasks: DownLoadFile makes a single attempt, and Reconnect
 * waits and starts the next. The attempt counts and the landing live in the component, so they
 * carry over between attempts. The chain ends with one call of Report, on success, on a storage
 * failure or when the attempts give up.
 */
#include "launch/ReconnectingFileTask.h"

#include "launch/FileFetch.h"
#include "launch/FileLanding.h"
#include "platform/engine/Log.h"
#include "platform/web/WebRequest.h"

using Engine::Log;

namespace Tovela {

Engine::Task ReconnectingFileTask::DownLoadFile() {
    // `fileInfo` must be set before the task starts. The local copy ties this attempt to its
    // record even if the member is assigned anew during the request.
    VersionFileInfoPtr info = fileInfo;
    auto target = FileFetch::LocalPathOf(*info);
    if (!target) {
        Report(false, EUpdateError::NetError);
        co_return;
    }
    const std::string url = FileFetch::RemoteUrlOf(*info, LaunchTimeUpdate());
    // Every attempt at one record shares its landing, so a broken large file can continue.
    if (!landing_ || landingFor_ != info) {
        landing_ = std::make_unique<FileLanding>(*target, info->size);
        landingFor_ = info;
    }
    FileLanding& landing = *landing_;
    // Baseline for judging progress: if the landing held 4 MB before and 5 MB when the connection
    // broke, this attempt moved forward.
    const uint64_t receivedBefore = landing.receivedBytes();
    auto request = Engine::WebRequest::Get(url);
    landing.Prepare(*request);
    co_await request->SendWebRequest();

    FetchAttempts::Verdict verdict = FetchAttempts::Verdict::Retry;
    std::string why;
    bool networkError = false;
    // Tested before the request's own errors, so a disk that refuses the bytes ends the download
    // instead of causing another attempt.
    if (landing.diskRefused()) {
        Log::Error("cannot store " + landing.target() + ": " + landing.writeError());
        Report(false, EUpdateError::NetError);
        co_return;
    }
    if (request->isNetworkError() || request->isHttpError()) {
        OnRequestFailed(url);
        if (request->isHttpError()) {
            landing.Forget();
            verdict = attempts_.OnHttpError();
        } else if (FileFetch::ReadsPackage(LaunchTimeUpdate())) {
            verdict = attempts_.OnUnreadableLocalFile();
        } else {
            networkError = true;
            // Must precede OnNetworkError: progress starts the waits over, and only then is this
            // failure counted.
            if (landing.receivedBytes() > receivedBefore) attempts_.OnProgress();
            verdict = attempts_.OnNetworkError();
        }
        why = request->error();
    } else {
        std::string detail;
        switch (landing.Land(*request, info.get(), &detail)) {
            case FileLanding::Result::Stored:
                // The record is entered before Report, so whoever reacts to the success finds it
                // there.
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
    // The wait is chosen here: network errors take the back-off of `attempts_`, while -1 makes
    // Reconnect derive the wait from the retry counter.
    StartTask(Reconnect(networkError ? attempts_.NextNetworkWait() : -1.f));
}

// `seconds` below 0: the growing wait of the retry counter.
Engine::Task ReconnectingFileTask::Reconnect(float seconds) {
    int& counter = RetryCounter();
    // Raised before the wait is computed: a counter at 1 becomes 2 and gives 0.2 s. Network
    // failures raise it too, although their wait ignores it, so a later HTTP error waits longer.
    ++counter;
    co_await Engine::WaitForSeconds(seconds < 0 ? GetRetryWaitTime(counter) : seconds);
    StartTask(DownLoadFile());
}

}  // namespace Tovela
