// One file of the launch-time update: fetched, verified against its record, stored in place
// and merged into the local manifest (in memory), then reported once with `None` or the
// failure's code. Advanced by the launch-time driver once per frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "launch/EUpdateError.h"
#include "launch/FileFetch.h"
#include "launch/InitDownLoadGameTaskPlusOperation.h"
#include "launch/VersionFileInfo.h"

namespace Tovela {

class InitDownLoadGameTaskPlus : public InitDownLoadGameTaskPlusOperation {
public:
    using ResultCallBack = std::function<void(const VersionFileInfoPtr&, EUpdateError)>;
    using SizeCallBack = std::function<void(uint64_t)>;

    InitDownLoadGameTaskPlus(ResultCallBack onResult, SizeCallBack onSize);

    void StartDownLoad(VersionFileInfoPtr info);
    bool Advance() override;
    bool IsDone() const override { return fetch_->IsDone(); }

    const std::shared_ptr<Engine::WebRequest>& m_Request() const { return fetch_->request(); }

    uint64_t curDownLoadSize = 0;
    SizeCallBack onDownloadSize;
    VersionFileInfoPtr fileInfo;
    ResultCallBack onDownLoadResult;

private:
    std::shared_ptr<FileFetch> fetch_;
    bool reported_ = false;
};

}  // namespace Tovela
