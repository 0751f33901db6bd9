// One file of the launch-time update: the download driver core's per-file task with the
// launch-time options, reporting `None` or the failure's code. Its byte count keeps the last
// in-progress value once stored: the driver reports the exact total when everything arrived.
#pragma once

#include "launch/DownloadDriver.h"
#include "launch/InitDownLoadGameTaskPlusOperation.h"

namespace Tovela {

class InitDownLoadGameTaskPlus : public DownloadFileTask {
public:
    InitDownLoadGameTaskPlus(ResultCallBack onResult, SizeCallBack onSize)
        : DownloadFileTask(DownloadOptions::ForLaunchUpdate(), std::move(onResult), std::move(onSize)) {}
};

}  // namespace Tovela
