// One file of a game download: fetched, verified against its record, stored in place and
// merged into the local manifest (in memory), then reported once with success or failure.
// Advanced by the game's download component once per frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "launch/DownLoadGameTaskPlusOperation.h"
#include "launch/FileFetch.h"
#include "launch/VersionFileInfo.h"

namespace Tovela {

class DownLoadGameTaskPlus : public DownLoadGameTaskPlusOperation {
public:
    using ResultCallBack = std::function<void(const VersionFileInfoPtr&, bool)>;
    using SizeCallBack = std::function<void(uint64_t)>;

    DownLoadGameTaskPlus(ResultCallBack onResult, SizeCallBack onSize);

    void StartDownLoad(VersionFileInfoPtr info);
    bool Advance() override;
    bool IsDone() const override { return fetch_->IsDone(); }

    const std::shared_ptr<Engine::WebRequest>& m_Request() const { return fetch_->request(); }

    bool busy = false;
    uint64_t curDownLoadSize = 0;
    SizeCallBack onDownloadSize;
    VersionFileInfoPtr fileInfo;
    ResultCallBack onDownLoadResult;

private:
    std::shared_ptr<FileFetch> fetch_;
    bool reported_ = false;
};

}  // namespace Tovela
