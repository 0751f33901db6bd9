#include "script/TimerWheel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Tovela {

void TimerWheel::List::PushBack(Timer* t) {
    t->prev = last;
    t->next = nullptr;
    if (last) last->next = t; else first = t;
    last = t;
    t->container = this;
    ++size;
}

void TimerWheel::List::Remove(Timer* t) {
    if (t->prev) t->prev->next = t->next; else first = t->next;
    if (t->next) t->next->prev = t->prev; else last = t->prev;
    t->prev = t->next = nullptr;
    t->container = nullptr;
    --size;
}

TimerWheel::Timer* TimerWheel::List::PopFront() {
    Timer* t = first;
    if (t) Remove(t);
    return t;
}

void TimerWheel::List::AppendAll(List& other) {
    while (Timer* t = other.PopFront()) PushBack(t);
}

// 32-bit arithmetic that wraps instead of overflowing.
static int Wrap(int64_t v) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

int TimerWheel::intpow(int n, int m) {
    uint32_t r = 1;
    for (int i = 0; i < m; ++i) r *= static_cast<uint32_t>(n);
    return static_cast<int>(r);
}

void TimerWheel::init() {
    for (auto& [sn, tm] : mapSnTimer) {
        tm->container = nullptr;
        tm->prev = tm->next = nullptr;
    }
    mapSnTimer.clear();
    executeTimers = List();
    inWheels = 0;
    for (int i = 0; i < wheel_count; ++i) {
        Wheel& w = wheels[i];
        w.head = 0;
        w.vecDial.fill(List());
        w.dialSize = Wrap(static_cast<int64_t>(jiffies_msec) * intpow(dial_scale, i));
        w.timeRange = Wrap(static_cast<int64_t>(w.dialSize) * dial_scale);
        w.nextWheel = i + 1 < wheel_count ? &wheels[i + 1] : nullptr;
    }
}

int TimerWheel::now() const {
    // The product stays in single precision like every sum of the scheduler; `tick` keeps it
    // finite. Truncation toward zero, then the low 32 bits.
    double ms = std::trunc(static_cast<double>(nowTime * 1000.0f));
    double turns = std::floor(ms / 4294967296.0);
    return static_cast<int>(static_cast<uint32_t>(ms - turns * 4294967296.0));
}

void TimerWheel::Wheel::add(int delay, Timer* tm) {
    int slot = (head + (delay - (dialSize - jiffies_msec)) / dialSize) % dial_scale;
    if (slot < 0) slot += dial_scale;
    vecDial[slot].PushBack(tm);
}

void TimerWheel::innerAdd(int deadline, Timer* tm) {
    tm->deadline = deadline;
    int delay = Wrap(static_cast<int64_t>(deadline) - now());
    if (delay < 0) delay = 0;
    Wheel* target = &wheels[wheel_count - 1];
    for (auto& w : wheels) {
        if (w.timeRange > delay) {
            target = &w;
            break;
        }
    }
    target->add(delay, tm);
    ++inWheels;
}

int TimerWheel::Add(int delay, int cycle, Handler handler) {
    auto tm = std::make_shared<Timer>();
    tm->sn = fetchSn();
    tm->cycle = cycle;
    tm->handler = std::move(handler);
    mapSnTimer[tm->sn] = tm;
    innerAdd(Wrap(static_cast<int64_t>(now()) + delay), tm.get());
    return tm->sn;
}

int TimerWheel::AddDelay(int delay, std::function<void(int)> handler) {
    return Add(delay, 0, [h = std::move(handler)](int sn) {
        h(sn);
        return false;
    });
}

void TimerWheel::Unlink(Timer* tm) {
    if (!tm->container) return;
    if (tm->container != &executeTimers) --inWheels;
    tm->container->Remove(tm);
}

void TimerWheel::TakeSlot(List& slot, List& into) {
    inWheels -= slot.size;
    into.AppendAll(slot);
}

void TimerWheel::TurnEmptyWheels(int64_t jiffies) {
    // The heads count jiffies in base 256, wheel 0 the lowest digit, modulo a full turn of all.
    uint64_t count = 0;
    for (int i = wheel_count - 1; i >= 0; --i) count = count * dial_scale + static_cast<uint64_t>(wheels[i].head);
    count += static_cast<uint64_t>(jiffies);
    for (auto& w : wheels) {
        w.head = static_cast<int>(count % dial_scale);
        count /= dial_scale;
    }
}

int TimerWheel::Delete(int sn) {
    auto it = mapSnTimer.find(sn);
    if (it == mapSnTimer.end()) return sn;
    Timer* tm = it->second.get();
    tm->del = true;
    Unlink(tm);
    mapSnTimer.erase(it);
    return sn;
}

int TimerWheel::WheelOf(int sn) const {
    auto it = mapSnTimer.find(sn);
    if (it == mapSnTimer.end() || !it->second->container) return -1;
    for (int i = 0; i < wheel_count; ++i)
        for (auto& slot : wheels[i].vecDial)
            if (&slot == it->second->container) return i;
    return -1;
}

void TimerWheel::tick(float deltaTime) {
    if (!std::isfinite(deltaTime) || !std::isfinite((nowTime + deltaTime) * 1000.0f)) return;
    nowTime += deltaTime;
    pileSecs += deltaTime;
    int64_t jiffies = 0;
    if (pileSecs >= kBulkSeconds) {
        double whole = std::floor(static_cast<double>(pileSecs) / static_cast<double>(jiffies_sec));
        if (whole >= static_cast<double>(kMaxJiffiesPerTick)) {
            // More than every wheel spans: the rest of the pile could only turn them again.
            jiffies = kMaxJiffiesPerTick;
            pileSecs = 0;
        } else {
            jiffies = static_cast<int64_t>(whole);
            pileSecs = static_cast<float>(std::max(0.0, static_cast<double>(pileSecs) - whole * jiffies_sec));
        }
    }
    while (pileSecs >= jiffies_sec) {
        pileSecs -= jiffies_sec;
        ++jiffies;
    }
    for (int64_t j = 0; j < jiffies; ++j) {
        if (inWheels == 0) {
            TurnEmptyWheels(jiffies - j);
            break;
        }
        TakeSlot(wheels[0].nextDial(), executeTimers);
        for (int i = 0; i < wheel_count; ++i) {
            Wheel& w = wheels[i];
            if (w.head != dial_scale) break;
            w.head = 0;
            if (!w.nextWheel) continue;
            List moving;
            TakeSlot(w.nextWheel->nextDial(), moving);
            while (Timer* tm = moving.PopFront()) innerAdd(tm->deadline, tm);
        }
    }
    while (Timer* raw = executeTimers.PopFront()) {
        auto it = mapSnTimer.find(raw->sn);
        if (it == mapSnTimer.end()) continue;
        std::shared_ptr<Timer> tm = it->second;
        if (tm->del) {
            mapSnTimer.erase(tm->sn);
            continue;
        }
        bool again = tm->handler(tm->sn);
        // The handler may have deleted its own timer, or dropped every timer with `init`; either
        // way the timer is gone and must not go back into a wheel.
        auto still = mapSnTimer.find(tm->sn);
        if (tm->del || still == mapSnTimer.end() || still->second != tm) continue;
        if (again && tm->cycle > 0) {
            innerAdd(Wrap(static_cast<int64_t>(now()) + tm->cycle), tm.get());
        } else {
            mapSnTimer.erase(still);
        }
    }
}

}  // namespace Tovela
