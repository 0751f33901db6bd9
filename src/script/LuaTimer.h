// The scripts' timer on unscaled time: one process-wide TimerWheel. The Lua host initialises it
// in its singleton Init and ticks it every frame with the unscaled frame time, so it keeps
// running at time scale 0. Scripts reach it as `Tovela.LuaTimer` (static members).
#pragma once

#include "script/ScriptTimer.h"

namespace Tovela {

struct UnscaledTimerWheel;
using LuaTimer = ScriptTimer<UnscaledTimerWheel>;

}  // namespace Tovela
