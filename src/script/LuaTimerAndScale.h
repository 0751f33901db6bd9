// The scripts' timer on the time of their choice (the scaled frame time): a second, separate
// TimerWheel. Nothing native initialises or ticks it: scripts call `init` once and `tick` every
// frame, for example with `Engine.Time.deltaTime`. Scripts reach it as `Tovela.LuaTimerAndScale`.
#pragma once

#include "script/ScriptTimer.h"

namespace Tovela {

struct ScriptTickedTimerWheel;
using LuaTimerAndScale = ScriptTimer<ScriptTickedTimerWheel>;

}  // namespace Tovela
