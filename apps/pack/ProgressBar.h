// A progress bar on the terminal for long builds and publishes.
//
// It draws on stderr only when stderr is a terminal (or when forced), at most ten times a
// second, so a build in CI logs nothing but its summary. Workers advance it from any thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace Tovela::Pack {

class ProgressBar {
public:
    enum class Mode { Auto, Always, Never };
    explicit ProgressBar(Mode mode = Mode::Auto);

    void Start(std::string label, uint64_t totalBytes);
    void Advance(uint64_t bytes);
    // Draws the full bar once more and ends the line.
    void Finish();

private:
    void Draw(bool force);

    bool enabled_;
    std::mutex mutex_;
    std::string label_;
    uint64_t total_ = 0;
    uint64_t done_ = 0;
    bool started_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace Tovela::Pack
