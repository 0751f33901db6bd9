// The log switch of the service managers: the update manager's `openLog` (the launch
// configuration's "openLog"). The launch layer sits above the services, so it hands its reader
// down when its update manager wakes; until then, and without one, the switch is on, the
// update manager's own default.
#pragma once

namespace Tovela {

struct ServiceLog {
    static inline bool (*reader)() = nullptr;
    static bool IsOpen() { return reader ? reader() : true; }
};

}  // namespace Tovela
