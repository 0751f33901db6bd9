// The base of the component task kinds: one file fetched by a frame task on the component
// itself, reconnecting while the budget of `FetchAttempts` allows, verified against its record
// and stored in place. Network errors back off as in every download (FetchAttempts), and a
// broken large file continues where it broke (FileLanding); after an HTTP error or wrong bytes
// the wait grows 0.1 s, 0.2 s, ... up to 1 s.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "launch/EUpdateError.h"
#include "launch/FetchAttempts.h"
#include "launch/FileLanding.h"
#include "launch/VersionFileInfo.h"
#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

namespace Tovela {

class ReconnectingFileTask : public Engine::Behaviour {
public:
    // 0.1 s per attempt up to ten attempts, then 1 s.
    static float GetRetryWaitTime(int count) { return count <= 10 ? count * 0.1f : 1.0f; }

    uint64_t curDownLoadSize = 0;
    std::function<void(uint64_t)> onDownloadSize;
    VersionFileInfoPtr fileInfo;

protected:
    Engine::Task DownLoadFile();
    Engine::Task Reconnect(float seconds);

    virtual bool LaunchTimeUpdate() const = 0;
    virtual int& RetryCounter() = 0;
    virtual void OnRequestFailed(const std::string& /*url*/) {}
    virtual void Report(bool stored, EUpdateError failure) = 0;

private:
    FetchAttempts attempts_;
    std::unique_ptr<FileLanding> landing_;
    VersionFileInfoPtr landingFor_;
};

}  // namespace Tovela
