// The terminal the player's loading view and its log share. On a terminal the view redraws its
// progress bar in place, so every other line must start below the bar, never after it.
//
// Log lines arrive from any thread (the messaging client's, the TCP client's connect callback)
// while the main thread redraws the bar, so every write and the bar's open flag go through one
// lock. The log sink holds the terminal, not the view: a view replaced or destroyed while a worker
// is still logging leaves nothing dangling.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/engine/Log.h"

namespace Tovela::Player {

class PlayerTerminal {
public:
    // `tty`: redraw the bar in place; otherwise every bar is a line of its own.
    explicit PlayerTerminal(bool tty, FILE* out = stdout, FILE* err = stderr) : tty_(tty), out_(out), err_(err) {}

    void Bar(std::string_view line);
    // A whole line below the bar, to the output (or the error stream).
    void Line(std::string_view text, bool toErrors = false);
    // Ends a bar line left open, so that other output starts below it.
    void EndBarLine();

private:
    void EndBarLineLocked();

    std::mutex mutex_;
    const bool tty_;
    FILE* const out_;
    FILE* const err_;
    bool barOpen_ = false;
};

// Replaces the log's sinks with `terminal` at `minimum`: info to the output, warnings and errors
// to the error stream, each line below the bar.
void UseTerminalBelowTheBar(std::shared_ptr<PlayerTerminal> terminal, Engine::LogLevel minimum);

}  // namespace Tovela::Player
