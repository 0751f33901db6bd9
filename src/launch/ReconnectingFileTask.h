// The base of the component task kinds: one file fetched by a frame task on the component
// itself, reconnecting after a growing wait (0.1 s, 0.2 s, ... up to 1 s) while the budget of
// `FetchAttempts` allows, verified against its record and stored in place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "launch/EUpdateError.h"
#include "launch/FetchAttempts.h"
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
    Engine::Task Reconnect();

    virtual bool LaunchTimeUpdate() const = 0;
    virtual int& RetryCounter() = 0;
    virtual void OnRequestFailed(const std::string& /*url*/) {}
    virtual void Report(bool stored, EUpdateError failure) = 0;

private:
    FetchAttempts attempts_;
};

}  // namespace Tovela
