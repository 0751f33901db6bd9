// A counting semaphore that wakes the send thread. A unit produced before anyone waits is kept,
// so a message queued just before the send thread goes to sleep is never left behind.
#pragma once

#include <condition_variable>
#include <mutex>

namespace Tovela {

class RvSemaphore {
public:
    void WaitResource() { WaitResource(1); }
    // Blocks while taking `count` units would leave the count below zero.
    void WaitResource(int count);
    void ProduceResrouce() { ProduceResrouce(1); }
    void ProduceResrouce(int count);
    int Available();

private:
    int mResource = 0;
    std::mutex mResourceObj;
    std::condition_variable mWake;
};

}  // namespace Tovela
