// The hierarchical timing wheel behind the scripts' timers: four wheels of 256 slots, 20 ms
// jiffies, single-precision time sums. `LuaTimer` (unscaled time, ticked by the Lua host) and
// `LuaTimerAndScale` (ticked by scripts) are two instances of this one design.
//
// Timers live in a slab of records reused through a free list; a slot is an array of (record,
// serial number) entries in the order they arrived, and the serial numbers are found through an
// open-addressing table. Scheduling, cancelling and firing cost a constant amount each, with no
// allocation once the arrays have grown; a jiffy takes one slot, and a coarser wheel cascades
// into the finer one once every 256 jiffies of it. There is no per-frame scan of pending timers.
// Cancelling only forgets the record: its entry in a slot is skipped when the slot comes due,
// and a slot that holds more skipped entries than live ones is packed at once, so memory stays
// in proportion to the timers alive.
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
#include <variant>
#include <vector>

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
    int now() const { return nowMs; }
    int fetchSn() { return ++nextSn; }
    static int intpow(int n, int m);

    // For tests and the reference: where a live timer waits (-1 when due or unknown).
    int WheelOf(int sn) const;
    size_t liveCount() const { return snCount; }
    float pileSeconds() const { return pileSecs; }

private:
    // Frames longer than this are counted in one step (see the file comment).
    static constexpr float kBulkSeconds = 64.0f;
    // More jiffies than every wheel together spans; beyond this a frame only turns the wheels.
    static constexpr int64_t kMaxJiffiesPerTick = int64_t{1} << 40;
    static constexpr uint32_t kNone = UINT32_MAX;
    // Where a record is: a slot number (wheel * dial_scale + slot), or one of these.
    static constexpr int kSlots = wheel_count * dial_scale;
    static constexpr int kDue = kSlots;   // queued to fire in this tick
    static constexpr int kAside = -1;     // firing, or its handler threw: in no list
    static constexpr int kFree = -2;      // on the free list

    struct Timer {
        int sn = 0;
        int cycle = 0;
        int deadline = 0;
        int where = kFree;
        // One-shot handlers keep their own type, so wrapping them costs no allocation.
        std::variant<Handler, std::function<void(int)>> handler;
    };
    // A slot entry; it is stale once its record has been freed or given to another timer.
    struct Entry {
        uint32_t record;
        int sn;
    };
    struct Slot {
        std::vector<Entry> entries;
        uint32_t live = 0;
    };
    struct Wheel {
        int head = 0;
        int dialSize = 0;
        int timeRange = 0;
    };
    struct SnSlot {
        int sn = 0;
        uint32_t record = kNone;  // kNone: empty
    };

    static constexpr uint32_t kChunkBits = 10;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr uint32_t kChunkMask = kChunkSize - 1;
    Timer& Rec(uint32_t r) { return chunks[r >> kChunkBits][r & kChunkMask]; }
    const Timer& Rec(uint32_t r) const { return chunks[r >> kChunkBits][r & kChunkMask]; }
    bool Holds(const Entry& e, int where) const {
        const Timer& t = Rec(e.record);
        return t.sn == e.sn && t.where == where;
    }
    uint32_t NewRecord();
    void FreeRecord(uint32_t r);
    void innerAdd(int deadline, uint32_t r);
    void PushToSlot(int slot, uint32_t r);
    void LeaveSlot(uint32_t r);
    // Moves the live entries of `slot` to the due queue, or back into the wheels (a cascade).
    void SlotToDue(int slot);
    void Cascade(int slot);
    // Turns the wheels by `jiffies` while they hold no timer.
    void TurnEmptyWheels(int64_t jiffies);
    void UpdateNow();
    // Gives back the memory of a burst once no timer is left.
    void TrimIfEmpty();

    // Serial number → record: Robin Hood linear probing on the number itself, since numbers are
    // handed out in sequence and so spread over the table on their own.
    uint32_t FindSn(int sn) const;
    void InsertSn(int sn, uint32_t r);
    void PlaceSn(SnSlot s);
    uint32_t TakeSn(int sn);
    void GrowSnTable(size_t capacity);

    int nextSn = 0;
    std::array<Wheel, wheel_count> wheels;
    std::array<Slot, kSlots> slots;
    float pileSecs = 0;
    float nowTime = 0;
    int nowMs = 0;
    // The slab, in chunks that never move (growing copies nothing).
    std::vector<std::unique_ptr<Timer[]>> chunks;
    uint32_t recordCount = 0;
    std::vector<uint32_t> freeRecords;
    std::vector<SnSlot> snTable;
    size_t snCount = 0;
    std::vector<Entry> due;
    size_t dueHead = 0;
    std::vector<Entry> moving;  // the slot being cascaded, reused
    size_t inWheels = 0;        // timers waiting in wheel slots (not yet due)
};

}  // namespace Tovela
