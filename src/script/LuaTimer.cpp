/*
 * Gives the unscaled timer one process-wide wheel, built on first use.
 */
#include "script/LuaTimer.h"

namespace Tovela {

TimerWheel& LuaTimer::Wheel() {
    static TimerWheel wheel;
    return wheel;
}

}  // namespace Tovela
