// The awaitable interface of the launch-time update's per-file task: the one of every download
// task (TaskBase).
#pragma once

#include "launch/TaskBase.h"

namespace Tovela {

using InitDownLoadGameTaskPlusOperation = TaskBase;

}  // namespace Tovela
