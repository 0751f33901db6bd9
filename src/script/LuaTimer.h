// The scripts' timer on unscaled time: one process-wide TimerWheel. The Lua host initialises it
// in its singleton Init and ticks it every frame with the unscaled frame time, so it keeps
// running at time scale 0. Scripts reach it as `Tovela.LuaTimer` (static members).
#pragma once

#include "script/TimerWheel.h"

namespace Tovela {

class LuaTimer {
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
