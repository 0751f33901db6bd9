// The download driver core and its per-file task, shared by the launch-time update
// (InitDownLoadGame) and the lobby's game downloads (DownLoadGame). Their differences are named
// options, `DownloadOptions::ForLaunchUpdate()` and `DownloadOptions::ForGame()`; everything
// else (the free-space check, the crash-safe start, one new file per frame, the per-frame tick
// and the rule that a run answers once) lives here once.
//
// A run: the bytes to download must fit the free space of the writable data directory (with a
// margin), else nothing is downloaded and the driver hears `OnNoSpace`. Then the manifest on
// disk drops the records of the files about to change, every file gets its own task (one new
// task per frame; the web layer's cap bounds the transfers in flight), the tick advances the
// tasks once `update` is set and reports the summed progress, and once every distinct path has
// reported the driver hears `OnRunEnd` exactly once.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "launch/EUpdateError.h"
#include "launch/FileFetch.h"
#include "launch/FreeSpace.h"
#include "launch/TaskBase.h"
#include "launch/VersionFileInfo.h"
#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

namespace Engine {
class WebRequest;
}

namespace Tovela {

struct DownloadOptions {
    // The random wait before a retry after an HTTP error or wrong bytes, in seconds (network
    // errors back off instead).
    float retryMinSeconds = 0.15f;
    float retryMaxSeconds = 0.35f;
    // Reads the files from the package data directory in package-only mode.
    bool launchTimeUpdate = false;
    // A stored file's task reports its exact byte count; otherwise its count keeps the last
    // in-progress value and the driver reports the exact total at the end.
    bool exactSizeWhenStored = false;

    static DownloadOptions ForLaunchUpdate() { return {0.15f, 0.35f, true, false}; }
    static DownloadOptions ForGame() { return {0.22f, 0.35f, false, true}; }
};

// One file: fetched (with retries, back-off and resume), verified against its record, stored in
// place and merged into the local manifest in memory, then reported once with `None` or the
// failure's code. Advanced by its driver once per frame.
class DownloadFileTask : public TaskBase {
public:
    using ResultCallBack = std::function<void(const VersionFileInfoPtr&, EUpdateError)>;
    using SizeCallBack = std::function<void(uint64_t)>;

    DownloadFileTask(DownloadOptions options, ResultCallBack onResult, SizeCallBack onSize);

    void StartDownLoad(VersionFileInfoPtr info);
    bool Advance() override;
    bool IsDone() const override { return fetch_->IsDone(); }

    const std::shared_ptr<Engine::WebRequest>& m_Request() const { return fetch_->request(); }
    const FileFetch& fetch() const { return *fetch_; }

    bool busy = false;
    uint64_t curDownLoadSize = 0;
    SizeCallBack onDownloadSize;
    VersionFileInfoPtr fileInfo;

protected:
    ResultCallBack report_;

private:
    DownloadOptions options_;
    std::shared_ptr<FileFetch> fetch_;
    bool reported_ = false;
};

class DownloadDriver : public Engine::Behaviour {
public:
    void Update() override;

    uint64_t needDownLoadSize = 0;
    uint64_t curDownLoadSize = 0;
    std::unordered_map<std::string, VersionFileInfoPtr> needDownLoadDict;
    std::vector<VersionFileInfoPtr> failList;
    std::vector<std::shared_ptr<DownloadFileTask>> downLoadTaskList;
    std::vector<std::shared_ptr<DownloadFileTask>> downLoadSizeList;
    VersionFileQueuePtr needDownLoadQueue;
    bool update = false;
    // Set when the latest run did not fit the free space (nothing was downloaded then).
    std::optional<SpaceShortfall> spaceShortfall;

protected:
    explicit DownloadDriver(DownloadOptions options) : options_(options) {}

    // The run over `needDownLoadQueue` (not null); ends once every task has been started, or at
    // once when the files do not fit.
    Engine::Task RunFiles();
    // Every path's report; the first failure's code is kept for the end.
    void OnFileResult(const VersionFileInfoPtr& info, EUpdateError error);
    void ClearRun();

    virtual std::shared_ptr<DownloadFileTask> MakeTask() = 0;
    virtual void ReportProgress() = 0;
    virtual void OnRunEnd() = 0;
    virtual void OnNoSpace() = 0;

    const DownloadOptions options_;
    EUpdateError firstFailure_ = EUpdateError::None;
};

}  // namespace Tovela
