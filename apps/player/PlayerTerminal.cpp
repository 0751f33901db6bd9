/*
 * Writes the progress bar and whole lines under one mutex, with barOpen_ remembering whether the
 * cursor still stands on a bar. Line closes such a bar before it writes, and the log sink defined
 * here sends its messages through Line to get the same treatment.
 */
#include "PlayerTerminal.h"

namespace Tovela::Player {

void PlayerTerminal::Bar(std::string_view line) {
    std::lock_guard lock(mutex_);
    if (tty_) {
        // The carriage return goes back over the old bar and the padding to 78 columns wipes what
        // a longer one left behind. The explicit length is needed because a string_view need not
        // end in a null.
        std::fprintf(out_, "\r%-78.*s", static_cast<int>(line.size()), line.data());
        barOpen_ = true;
    } else {
        std::fprintf(out_, "%.*s\n", static_cast<int>(line.size()), line.data());
    }
    std::fflush(out_);
}

void PlayerTerminal::Line(std::string_view text, bool toErrors) {
    std::lock_guard lock(mutex_);
    EndBarLineLocked();
    FILE* f = toErrors ? err_ : out_;
    std::fprintf(f, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(f);
}

void PlayerTerminal::EndBarLine() {
    std::lock_guard lock(mutex_);
    EndBarLineLocked();
}

// The caller must hold mutex_, which is not recursive.
void PlayerTerminal::EndBarLineLocked() {
    if (barOpen_) std::fprintf(out_, "\n");
    barOpen_ = false;
    std::fflush(out_);
}

namespace {

class BelowTheBar : public Engine::LogSink {
public:
    BelowTheBar(std::shared_ptr<PlayerTerminal> terminal, Engine::LogLevel minimum)
        : terminal_(std::move(terminal)), minimum_(minimum) {}
    void Write(Engine::LogLevel level, std::string_view line) override {
        if (level < minimum_) return;
        std::string text = std::string("[") + Engine::LogLevelName(level) + "] ";
        text.append(line);
        terminal_->Line(text, level != Engine::LogLevel::Info);
    }

private:
    std::shared_ptr<PlayerTerminal> terminal_;
    Engine::LogLevel minimum_;
};

}  // namespace

void UseTerminalBelowTheBar(std::shared_ptr<PlayerTerminal> terminal, Engine::LogLevel minimum) {
    Engine::Log::ClearSinks();
    Engine::Log::AddSink(std::make_shared<BelowTheBar>(std::move(terminal), minimum));
}

}  // namespace Tovela::Player
