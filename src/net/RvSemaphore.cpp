/*
 * A mutex-guarded count with a condition variable: producers add units, and waiters sleep until
 * enough exist to take.
 */
#include "net/RvSemaphore.h"

namespace Tovela {

void RvSemaphore::WaitResource(int count) {
    std::unique_lock lock(mResourceObj);
    mWake.wait(lock, [&] { return mResource - count >= 0; });
    mResource -= count;
}

void RvSemaphore::ProduceResrouce(int count) {
    {
        std::lock_guard lock(mResourceObj);
        mResource += count;
    }
    // Notifies after unlocking the mutex.
    mWake.notify_one();
}

int RvSemaphore::Available() {
    std::lock_guard lock(mResourceObj);
    return mResource;
}

}  // namespace Tovela
