/*
 * Steps a single FileFetch for one record. StartDownLoad has to come first, since Advance reads
 * the record's size; the caller then repeats Advance until it returns false, which happens once
 * the outcome has been handed to the result callback.
 */
#include "launch/InitDownLoadGameTaskPlus.h"

#include "platform/web/WebRequest.h"

namespace Tovela {

InitDownLoadGameTaskPlus::InitDownLoadGameTaskPlus(ResultCallBack onResult, SizeCallBack onSize)
    : onDownloadSize(std::move(onSize)),
      onDownLoadResult(std::move(onResult)),
      fetch_(std::make_shared<FileFetch>(FileFetch::Options{0.15f, 0.35f, true})) {}

void InitDownLoadGameTaskPlus::StartDownLoad(VersionFileInfoPtr info) {
    fileInfo = info;
    fetch_->Start(std::move(info));
}

bool InitDownLoadGameTaskPlus::Advance() {
    // Keeps the outcome single: once it is reported, later calls neither step the fetch nor run
    // the callback again.
    if (reported_) return false;
    switch (fetch_->Advance()) {
        case FileFetch::Step::Running: {
            auto& req = fetch_->request();
            if (req && !req->IsDone()) {
                // An estimate from the progress fraction, cut to whole bytes: 0.5 of a 2001-byte
                // file gives 1000.
                curDownLoadSize = static_cast<uint64_t>(fetch_->progress() * static_cast<double>(fileInfo->size));
                if (onDownloadSize) onDownloadSize(curDownLoadSize);
            }
            return true;
        }
        case FileFetch::Step::Stored:
            // The byte count keeps its last in-progress value: the driver reports the exact
            // total once everything has arrived.
            reported_ = true;
            // Recorded before the callback runs, so the callback finds the bookkeeping done.
            FileFetch::RecordInLocal(fileInfo);
            if (onDownLoadResult) onDownLoadResult(fileInfo, EUpdateError::None);
            return false;
        case FileFetch::Step::Failed:
            reported_ = true;
            if (onDownLoadResult) onDownLoadResult(fileInfo, fetch_->failure());
            return false;
    }
    return true;
}

}  // namespace Tovela
