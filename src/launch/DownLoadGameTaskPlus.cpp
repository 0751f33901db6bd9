/*
 * Polls one FileFetch to its end: StartDownLoad hands it the record, and each Advance moves it on,
 * reports bytes and returns true while more calls are needed.
 */
#include "launch/DownLoadGameTaskPlus.h"

#include "platform/web/WebRequest.h"

namespace Tovela {

DownLoadGameTaskPlus::DownLoadGameTaskPlus(ResultCallBack onResult, SizeCallBack onSize)
    : onDownloadSize(std::move(onSize)),
      onDownLoadResult(std::move(onResult)),
      fetch_(std::make_shared<FileFetch>(FileFetch::Options{0.22f, 0.35f, false})) {}

void DownLoadGameTaskPlus::StartDownLoad(VersionFileInfoPtr info) {
    fileInfo = info;
    busy = true;
    fetch_->Start(std::move(info));
}

bool DownLoadGameTaskPlus::Advance() {
    // Once a result has gone out, further calls change nothing, so the listener hears it once.
    if (reported_) return false;
    switch (fetch_->Advance()) {
        case FileFetch::Step::Running: {
            auto& req = fetch_->request();
            if (req && !req->IsDone()) {
                // An estimate from the manifest size: progress 0.25 of 1000 bytes gives 250.
                curDownLoadSize = static_cast<uint64_t>(fetch_->progress() * static_cast<double>(fileInfo->size));
                if (onDownloadSize) onDownloadSize(curDownLoadSize);
            }
            return true;
        }
        case FileFetch::Step::Stored:
            reported_ = true;
            // Recorded before the result callback, so a listener that saves the local manifest
            // includes this file.
            FileFetch::RecordInLocal(fileInfo);
            curDownLoadSize = fetch_->storedSize();
            if (onDownloadSize) onDownloadSize(curDownLoadSize);
            busy = false;
            if (onDownLoadResult) onDownLoadResult(fileInfo, true);
            return false;
        case FileFetch::Step::Failed:
            reported_ = true;
            busy = false;
            if (onDownLoadResult) onDownLoadResult(fileInfo, false);
            return false;
    }
    return true;
}

}  // namespace Tovela
