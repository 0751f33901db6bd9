// A process-wide TimerWheel behind static members, the form in which scripts reach a timer
// (`Tovela.LuaTimer`, `Tovela.LuaTimerAndScale`). Each `WheelTag` type names a wheel of its own.
#pragma once

#include <functional>
#include <utility>

#include "script/TimerWheel.h"

namespace Tovela {

template <class WheelTag>
class ScriptTimer {
public:
    static void init() { Wheel().init(); }
    static void tick(float deltaTime) { Wheel().tick(deltaTime); }
    static int Add(int delay, int cycle, TimerWheel::Handler handler) { return Wheel().Add(delay, cycle, std::move(handler)); }
    static int AddDelay(int delay, std::function<void(int)> handler) { return Wheel().AddDelay(delay, std::move(handler)); }
    static int Delete(int sn) { return Wheel().Delete(sn); }
    static int now() { return Wheel().now(); }
    static int fetchSn() { return Wheel().fetchSn(); }
    static int intpow(int n, int m) { return TimerWheel::intpow(n, m); }

    static TimerWheel& Wheel() {
        static TimerWheel wheel;
        return wheel;
    }
};

}  // namespace Tovela
