// The hierarchical timing wheel behind the scripts' timers: four wheels of 256 slots, 20 ms
// jiffies, single-precision time sums. `LuaTimer` (unscaled time, ticked by the Lua host) and
// `LuaTimerAndScale` (ticked by scripts) are two instances of this one design.
//
// Scheduling and cancelling cost a constant number of list operations; a jiffy costs one slot
// swap, and a coarser wheel cascades into the finer one once every 256 jiffies of it. There is
// no per-frame scan of pending timers.
//
// Handlers may add and delete timers (their own included) while `tick` runs; additions land in
// wheel slots, so they fire no earlier than the next jiffy. A handler that throws leaves `tick`
// at once: timers already due stay queued and fire, in order, on the next `tick`; the thrower is
// not re-armed but keeps its serial number until `Delete`. A handler that calls `init` ends its
// own timer with all the others, whatever it answers.
//
// Frame times that are not finite, or that would carry the clock beyond what single precision
// can count in milliseconds, are ignored. A long frame (a device resumed after days) is counted
// in one step instead of one jiffy at a time, since in single precision a pile of days no longer
// shrinks by a jiffy; once every timer is due, the remaining jiffies only turn the wheels.
//
// `now()` is the scheduler time in milliseconds truncated toward zero, kept to its low 32 bits:
// past about 24.8 days it wraps to negative values as two's complement, and deadlines wrap with
// it, so delays stay right across the wrap.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>

namespace Tovela {

class TimerWheel {
public:
    static constexpr int jiffies_msec = 20;
    static constexpr float jiffies_sec = jiffies_msec * 0.001f;  // single precision, as the sums
    static constexpr int dial_scale = 256;
    static constexpr int wheel_count = 4;

    using Handler = std::function<bool(int)>;

    TimerWheel() { init(); }

    // Builds the wheels and drops every timer; time and serial numbers keep counting.
    void init();
    void tick(float deltaTime);
    int Add(int delay, int cycle, Handler handler);
    int AddDelay(int delay, std::function<void(int)> handler);
    int Delete(int sn);
    int now() const;
    int fetchSn() { return ++nextSn; }
    static int intpow(int n, int m);

    // For tests and the reference: where a live timer waits (-1 when due or unknown).
    int WheelOf(int sn) const;
    size_t liveCount() const { return mapSnTimer.size(); }
    float pileSeconds() const { return pileSecs; }

private:
    // Frames longer than this are counted in one step (see the file comment).
    static constexpr float kBulkSeconds = 64.0f;
    // More jiffies than every wheel together spans; beyond this a frame only turns the wheels.
    static constexpr int64_t kMaxJiffiesPerTick = int64_t{1} << 40;

    struct Timer;
    struct List {
        Timer* first = nullptr;
        Timer* last = nullptr;
        size_t size = 0;
        bool empty() const { return first == nullptr; }
        void PushBack(Timer* t);
        void Remove(Timer* t);
        Timer* PopFront();
        void AppendAll(List& other);
    };
    struct Timer {
        int sn = 0;
        int cycle = 0;
        int deadline = 0;
        Handler handler;
        bool del = false;
        List* container = nullptr;
        Timer* prev = nullptr;
        Timer* next = nullptr;
    };
    struct Wheel {
        int head = 0;
        std::array<List, dial_scale> vecDial;
        int dialSize = 0;
        int timeRange = 0;
        Wheel* nextWheel = nullptr;
        void add(int delay, Timer* tm);
        List& nextDial() { return vecDial[head++]; }
    };

    void innerAdd(int deadline, Timer* tm);
    void Unlink(Timer* tm);
    // Moves every timer of `slot` to `into` (nullptr: a temporary list the caller gives).
    void TakeSlot(List& slot, List& into);
    // Turns the wheels by `jiffies` while they hold no timer.
    void TurnEmptyWheels(int64_t jiffies);

    int nextSn = 0;
    std::array<Wheel, wheel_count> wheels;
    float pileSecs = 0;
    float nowTime = 0;
    // Owned here; the firing loop holds a second reference while a handler runs, so a handler
    // may delete its own timer.
    std::unordered_map<int, std::shared_ptr<Timer>> mapSnTimer;
    List executeTimers;
    size_t inWheels = 0;  // timers waiting in wheel slots (not yet due)
};

}  // namespace Tovela
