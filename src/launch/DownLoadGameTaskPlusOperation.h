// The awaitable interface of the game download's per-file task: the one of every download task
// (TaskBase).
#pragma once

#include "launch/TaskBase.h"

namespace Tovela {

using DownLoadGameTaskPlusOperation = TaskBase;

}  // namespace Tovela
