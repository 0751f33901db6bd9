// What the widget benchmarks share: a wall clock, the median cost of a frame of the engine as it
// stands, and a sized UI box to hang a board on.
#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/engine/Runtime.h"
#include "platform/ui/RectTransform.h"

namespace Tovela::Bench {

using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// The median of `rounds` measurements of `frames` frames each, per frame.
inline double FrameSeconds(int frames, int rounds = 5) {
    std::vector<double> r;
    for (int k = 0; k < rounds; ++k) {
        auto t0 = Clock::now();
        for (int i = 0; i < frames; ++i) Engine::Runtime::Get().Step();
        r.push_back(Since(t0) / frames);
    }
    std::sort(r.begin(), r.end());
    return r[r.size() / 2];
}

inline Engine::RectTransform* Box(const std::string& name, Engine::Transform* parent, Engine::Vector2 size) {
    auto* r = Engine::RectTransform::Create(name, parent);
    r->SetSizeDelta(size);
    return r;
}

}  // namespace Tovela::Bench
