// Lets the scripts fetch one named file of the remote manifest from a base URL of their choice
// (a mirror, a CDN of their own). Every call answers exactly once: `onDownSuccess` with the
// file name, or `onUpdateError` with a code (3: the request failed, the manifest does not list
// the file or its path may not be written; 4: the bytes did not match the record).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine/Task.h"
#include "util/MonoSingleton.h"

namespace Tovela {

class DownLoadTaskManager : public MonoSingleton<DownLoadTaskManager> {
public:
    void AddTask(const std::string& remoteUrl, const std::string& fileName,
                 std::function<void(uint64_t, uint64_t)> progress, std::function<void(int)> onUpdateError,
                 std::function<void(const std::string&)> onDownSuccess);

private:
    Engine::Task Run(std::string remoteUrl, std::string fileName, std::function<void(uint64_t, uint64_t)> progress,
                     std::function<void(int)> onUpdateError, std::function<void(const std::string&)> onDownSuccess);
};

}  // namespace Tovela
