/*
 * Keeps a one-line progress display on stderr, redrawn in place as byte counts come in. Start,
 * Advance and Finish hold the mutex while they change the counts and call Draw, which takes no
 * lock itself and must run under theirs.
 */
#include "ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace Tovela::Pack {

ProgressBar::ProgressBar(Mode mode)
    : enabled_(mode == Mode::Always || (mode == Mode::Auto && ::isatty(STDERR_FILENO))) {}

void ProgressBar::Start(std::string label, uint64_t totalBytes) {
    std::lock_guard lock(mutex_);
    label_ = std::move(label);
    total_ = totalBytes;
    done_ = 0;
    started_ = true;
    Draw(true);
}

void ProgressBar::Advance(uint64_t bytes) {
    std::lock_guard lock(mutex_);
    done_ += bytes;
    Draw(false);
}

void ProgressBar::Finish() {
    std::lock_guard lock(mutex_);
    if (!started_) return;
    done_ = total_;
    Draw(true);
    if (enabled_) std::fputc('\n', stderr);
    started_ = false;
}

void ProgressBar::Draw(bool force) {
    if (!enabled_ || !started_) return;
    auto now = std::chrono::steady_clock::now();
    // Start and Finish force a drawing, so the first and the last state show even within 100 ms of
    // another one.
    if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    constexpr int kWidth = 30;
    // A total of 0 counts as full and avoids a division by zero. 50 of 200 bytes give 0.25, which
    // fills 7 of the 30 cells (7.5 cut down).
    double fraction = total_ ? static_cast<double>(done_) / static_cast<double>(total_) : 1.0;
    if (fraction > 1) fraction = 1;
    int filled = static_cast<int>(fraction * kWidth);
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i) bar[i] = i < filled ? '#' : '-';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r%-8s [%s] %3d%%  %.1f / %.1f MB", label_.c_str(), bar, static_cast<int>(fraction * 100),
                 static_cast<double>(done_) / 1e6, static_cast<double>(total_) / 1e6);
    std::fflush(stderr);
}

}  // namespace Tovela::Pack
