// Driving the frame loop while web requests are in flight, for tests.
//
// `RunFramesUntil` steps the engine (stepped clock, as the test set it) until a condition holds,
// sleeping on the transfer sockets between frames instead of spinning. It is bounded twice: by
// a number of frames and by real seconds, so a test that waits for something that never comes
// fails instead of hanging. It returns whether the condition held.
//
// Header-only; a test that includes it links platform_web.
#pragma once

#include <chrono>
#include <functional>

#include "platform/engine/Runtime.h"
#include "platform/web/WebTransfers.h"

namespace Tovela::Test {

inline bool RunFramesUntil(const std::function<bool()>& done, double maxRealSeconds = 20, int maxFrames = 200000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxRealSeconds);
    for (int frame = 0; frame < maxFrames; ++frame) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        Engine::Runtime::Get().Step();
        Engine::WebTransfers::Get().WaitForActivity(2);
    }
    return done();
}

}  // namespace Tovela::Test
