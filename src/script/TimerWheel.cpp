#include "script/TimerWheel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

namespace Tovela {

namespace {

// 32-bit arithmetic that wraps instead of overflowing.
int Wrap(int64_t v) { return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

// Slot arrays are walked in order while their records lie anywhere in the slab: asking for a
// record a few entries ahead keeps the walk from waiting on memory one record at a time.
constexpr size_t kAhead = 8;
template <class T>
void Prefetch(const T* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// A slot is packed once it holds this many stale entries beyond twice its live ones.
constexpr size_t kStaleSlack = 32;
// Below this many records a burst's memory is simply kept for the next one.
constexpr size_t kTrimRecords = 4096;
constexpr size_t kSnTableMin = 64;

}  // namespace

int TimerWheel::intpow(int n, int m) {
    uint32_t r = 1;
    for (int i = 0; i < m; ++i) r *= static_cast<uint32_t>(n);
    return static_cast<int>(r);
}

void TimerWheel::init() {
    // Handlers are destroyed last, once the wheel is consistent again: a handler's captures may
    // reach back into it.
    std::vector<std::unique_ptr<Timer[]>> dropped = std::move(chunks);
    chunks.clear();
    recordCount = 0;
    freeRecords.clear();
    snTable.assign(kSnTableMin, SnSlot{});
    snCount = 0;
    due.clear();
    dueHead = 0;
    moving.clear();
    inWheels = 0;
    for (auto& s : slots) {
        s.entries.clear();
        s.live = 0;
    }
    for (int i = 0; i < wheel_count; ++i) {
        Wheel& w = wheels[i];
        w.head = 0;
        w.dialSize = Wrap(static_cast<int64_t>(jiffies_msec) * intpow(dial_scale, i));
        w.timeRange = Wrap(static_cast<int64_t>(w.dialSize) * dial_scale);
    }
}

void TimerWheel::UpdateNow() {
    // The product stays in single precision like every sum of the scheduler; `tick` keeps it
    // finite. Truncation toward zero, then the low 32 bits.
    double ms = std::trunc(static_cast<double>(nowTime * 1000.0f));
    double turns = std::floor(ms / 4294967296.0);
    nowMs = static_cast<int>(static_cast<uint32_t>(ms - turns * 4294967296.0));
}

// ---- records ----

uint32_t TimerWheel::NewRecord() {
    if (!freeRecords.empty()) {
        uint32_t r = freeRecords.back();
        freeRecords.pop_back();
        return r;
    }
    if ((recordCount & kChunkMask) == 0) chunks.push_back(std::make_unique<Timer[]>(kChunkSize));
    return recordCount++;
}

void TimerWheel::FreeRecord(uint32_t r) {
    Timer& t = Rec(r);
    auto handler = std::move(t.handler);  // destroyed on return, after the bookkeeping
    t.handler = Handler();
    t.sn = 0;
    t.where = kFree;
    freeRecords.push_back(r);
}

void TimerWheel::TrimIfEmpty() {
    if (snCount != 0 || recordCount <= kTrimRecords) return;
    chunks.clear();
    recordCount = 0;
    freeRecords = {};
    for (auto& s : slots) s.entries = {};
    due = {};
    dueHead = 0;
    moving = {};
    snTable.assign(kSnTableMin, SnSlot{});
}

// ---- serial numbers ----

uint32_t TimerWheel::FindSn(int sn) const {
    const size_t mask = snTable.size() - 1;
    size_t i = static_cast<uint32_t>(sn) & mask;
    for (size_t dist = 0;; i = (i + 1) & mask, ++dist) {
        const SnSlot& s = snTable[i];
        if (s.record == kNone) return kNone;
        if (s.sn == sn) return s.record;
        // Robin Hood order: past a member closer to its home than we are, the number is absent.
        if (((i - (static_cast<uint32_t>(s.sn) & mask)) & mask) < dist) return kNone;
    }
}

void TimerWheel::PlaceSn(SnSlot s) {
    const size_t mask = snTable.size() - 1;
    size_t i = static_cast<uint32_t>(s.sn) & mask;
    for (size_t dist = 0;; i = (i + 1) & mask, ++dist) {
        SnSlot& at = snTable[i];
        if (at.record == kNone) {
            at = s;
            ++snCount;
            return;
        }
        // The first swap happens where a lookup would stop, so a number already present is met
        // before it (numbers are unique, but `fetchSn` wraps after four billion).
        if (at.sn == s.sn) {
            at.record = s.record;
            return;
        }
        size_t atDist = (i - (static_cast<uint32_t>(at.sn) & mask)) & mask;
        if (atDist < dist) {
            std::swap(at, s);
            dist = atDist;
        }
    }
}

void TimerWheel::GrowSnTable(size_t capacity) {
    std::vector<SnSlot> old = std::move(snTable);
    snTable.assign(capacity, SnSlot{});
    snCount = 0;
    for (const SnSlot& s : old)
        if (s.record != kNone) PlaceSn(s);
}

void TimerWheel::InsertSn(int sn, uint32_t r) {
    if ((snCount + 1) * 2 > snTable.size()) GrowSnTable(snTable.size() * 2);
    PlaceSn(SnSlot{sn, r});
}

uint32_t TimerWheel::TakeSn(int sn) {
    const size_t mask = snTable.size() - 1;
    size_t i = static_cast<uint32_t>(sn) & mask;
    for (size_t dist = 0;; i = (i + 1) & mask, ++dist) {
        const SnSlot& s = snTable[i];
        if (s.record == kNone) return kNone;
        if (s.sn == sn) break;
        if (((i - (static_cast<uint32_t>(s.sn) & mask)) & mask) < dist) return kNone;
    }
    uint32_t r = snTable[i].record;
    // Backward shift: the members after it that are away from home move up one; the run ends at
    // an empty place or a member at home. No tombstones are left.
    for (size_t j = (i + 1) & mask;; j = (j + 1) & mask) {
        const SnSlot& next = snTable[j];
        if (next.record == kNone || ((j - (static_cast<uint32_t>(next.sn) & mask)) & mask) == 0) break;
        snTable[i] = next;
        i = j;
    }
    snTable[i] = SnSlot{};
    --snCount;
    return r;
}

// ---- wheels ----

void TimerWheel::PushToSlot(int slot, uint32_t r) {
    Timer& t = Rec(r);
    t.where = slot;
    Slot& s = slots[slot];
    s.entries.push_back(Entry{r, t.sn});
    ++s.live;
    ++inWheels;
}

void TimerWheel::LeaveSlot(uint32_t r) {
    int where = Rec(r).where;
    Rec(r).where = kAside;
    if (where < 0 || where >= kSlots) return;  // due entries go stale by themselves
    Slot& s = slots[where];
    --s.live;
    --inWheels;
    if (s.entries.size() > 2 * static_cast<size_t>(s.live) + kStaleSlack) {
        std::erase_if(s.entries, [&](const Entry& e) { return !Holds(e, where); });
    }
}

void TimerWheel::innerAdd(int deadline, uint32_t r) {
    Rec(r).deadline = deadline;
    int delay = Wrap(static_cast<int64_t>(deadline) - nowMs);
    if (delay < 0) delay = 0;
    int w = 0;
    while (w < wheel_count - 1 && wheels[w].timeRange <= delay) ++w;
    const Wheel& wheel = wheels[w];
    int slot = (wheel.head + (delay - (wheel.dialSize - jiffies_msec)) / wheel.dialSize) % dial_scale;
    if (slot < 0) slot += dial_scale;
    PushToSlot(w * dial_scale + slot, r);
}

void TimerWheel::SlotToDue(int slot) {
    Slot& s = slots[slot];
    const size_t n = s.entries.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + kAhead < n) Prefetch(&Rec(s.entries[k + kAhead].record));
        const Entry& e = s.entries[k];
        if (!Holds(e, slot)) continue;
        Rec(e.record).where = kDue;
        due.push_back(e);
    }
    inWheels -= s.live;
    s.live = 0;
    s.entries.clear();
}

void TimerWheel::Cascade(int slot) {
    Slot& s = slots[slot];
    std::swap(s.entries, moving);
    inWheels -= s.live;
    s.live = 0;
    const size_t n = moving.size();
    for (size_t k = 0; k < n; ++k) {
        if (k + kAhead < n) Prefetch(&Rec(moving[k + kAhead].record));
        const Entry& e = moving[k];
        if (!Holds(e, slot)) continue;
        innerAdd(Rec(e.record).deadline, e.record);
    }
    moving.clear();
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

// ---- the interface ----

int TimerWheel::Add(int delay, int cycle, Handler handler) {
    uint32_t r = NewRecord();
    int sn = fetchSn();
    Timer& t = Rec(r);
    t.sn = sn;
    t.cycle = cycle;
    t.where = kAside;
    t.handler.emplace<Handler>(std::move(handler));
    InsertSn(sn, r);
    innerAdd(Wrap(static_cast<int64_t>(nowMs) + delay), r);
    return sn;
}

int TimerWheel::AddDelay(int delay, std::function<void(int)> handler) {
    uint32_t r = NewRecord();
    int sn = fetchSn();
    Timer& t = Rec(r);
    t.sn = sn;
    t.cycle = 0;
    t.where = kAside;
    t.handler.emplace<std::function<void(int)>>(std::move(handler));
    InsertSn(sn, r);
    innerAdd(Wrap(static_cast<int64_t>(nowMs) + delay), r);
    return sn;
}

int TimerWheel::Delete(int sn) {
    uint32_t r = TakeSn(sn);
    if (r == kNone) return sn;
    LeaveSlot(r);
    FreeRecord(r);
    return sn;
}

int TimerWheel::WheelOf(int sn) const {
    uint32_t r = FindSn(sn);
    if (r == kNone) return -1;
    int where = Rec(r).where;
    return where >= 0 && where < kSlots ? where / dial_scale : -1;
}

void TimerWheel::tick(float deltaTime) {
    if (!std::isfinite(deltaTime) || !std::isfinite((nowTime + deltaTime) * 1000.0f)) return;
    nowTime += deltaTime;
    UpdateNow();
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
        SlotToDue(wheels[0].head++);
        for (int i = 0; i < wheel_count; ++i) {
            Wheel& w = wheels[i];
            if (w.head != dial_scale) break;
            w.head = 0;
            if (i + 1 < wheel_count) Cascade((i + 1) * dial_scale + wheels[i + 1].head++);
        }
    }
    // Handlers may add, delete, tick or init: nothing is held across a call but indices, which
    // are checked again afterwards.
    while (dueHead < due.size()) {
        if (dueHead + kAhead < due.size()) {
            const Entry& ahead = due[dueHead + kAhead];
            Prefetch(&Rec(ahead.record));
            Prefetch(&snTable[static_cast<uint32_t>(ahead.sn) & (snTable.size() - 1)]);
        }
        const Entry e = due[dueHead++];
        if (!Holds(e, kDue)) continue;
        Timer& t = Rec(e.record);
        t.where = kAside;
        // Moved out while it runs: the handler may delete its own timer and so free its record.
        auto handler = std::move(t.handler);
        bool again = false;
        if (auto* repeating = std::get_if<Handler>(&handler)) {
            again = (*repeating)(e.sn);
        } else {
            std::get<std::function<void(int)>>(handler)(e.sn);
        }
        // The handler may have deleted its own timer, or dropped every timer with `init`; either
        // way the timer is gone and must not go back into a wheel.
        if (e.record >= recordCount || Rec(e.record).sn != e.sn || Rec(e.record).where != kAside) continue;
        Timer& after = Rec(e.record);
        if (again && after.cycle > 0) {
            after.handler = std::move(handler);
            innerAdd(Wrap(static_cast<int64_t>(nowMs) + after.cycle), e.record);
        } else {
            TakeSn(e.sn);
            FreeRecord(e.record);
        }
    }
    due.clear();
    dueHead = 0;
    TrimIfEmpty();
}

}  // namespace Tovela
