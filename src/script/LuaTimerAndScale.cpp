/*
 * Gives the script-ticked timer its own wheel, built on first use.
 */
#include "script/LuaTimerAndScale.h"

namespace Tovela {

TimerWheel& LuaTimerAndScale::Wheel() {
    static TimerWheel wheel;
    return wheel;
}

}  // namespace Tovela
