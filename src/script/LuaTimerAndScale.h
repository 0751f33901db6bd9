// The scripts' timer on the time of their choice (the scaled frame time): a second, separate
// TimerWheel. Nothing native initialises or ticks it: scripts call `init` once and `tick` every
// frame, for example with `Engine.Time.deltaTime`. Scripts reach it as `Tovela.LuaTimerAndScale`.
#pragma once

#include "script/TimerWheel.h"

namespace Tovela {

class LuaTimerAndScale {
public:
    static void init() { Wheel().init(); }
    static void tick(float deltaTime) { Wheel().tick(deltaTime); }
    static int Add(int delay, int cycle, TimerWheel::Handler handler) { return Wheel().Add(delay, cycle, std::move(handler)); }
    static int AddDelay(int delay, std::function<void(int)> handler) { return Wheel().AddDelay(delay, std::move(handler)); }
    static int Delete(int sn) { return Wheel().Delete(sn); }
    static int now() { return Wheel().now(); }
    static int fetchSn() { return Wheel().fetchSn(); }
    static int intpow(int n, int m) { return TimerWheel::intpow(n, m); }

    static TimerWheel& Wheel();
};

}  // namespace Tovela
