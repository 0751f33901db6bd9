// One file of a game download: the download driver core's per-file task with the game options,
// reporting success or failure as a bool and its exact byte count once stored.
#pragma once

#include <functional>

#include "launch/DownLoadGameTaskPlusOperation.h"
#include "launch/DownloadDriver.h"

namespace Tovela {

class DownLoadGameTaskPlus : public DownloadFileTask {
public:
    using BoolResultCallBack = std::function<void(const VersionFileInfoPtr&, bool)>;

    DownLoadGameTaskPlus(BoolResultCallBack onResult, SizeCallBack onSize)
        : DownloadFileTask(
              DownloadOptions::ForGame(),
              [onResult = std::move(onResult)](const VersionFileInfoPtr& info, EUpdateError error) {
                  if (onResult) onResult(info, error == EUpdateError::None);
              },
              std::move(onSize)) {}
};

}  // namespace Tovela
