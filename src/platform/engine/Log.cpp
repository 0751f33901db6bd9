/*
 * Sends each log line to a process-wide list of shared sinks that write to the terminal, to a file
 * or into memory. Log::Write copies the list under its mutex and calls the sinks after letting go
 * of it, so a sink may itself log or change the list. The list mutex therefore does not protect a
 * sink's own data, and CaptureSink has its own lock.
 */
#include "platform/engine/Log.h"

#include <algorithm>
#include <cstdio>

namespace Engine {

namespace {

// `defaulted` turns true once the fallback sink has been added or someone has configured the list.
// After ClearSinks it is true with an empty list, so even errors go nowhere and the fallback does
// not return.
struct SinkList {
    std::mutex mutex;
    std::vector<std::shared_ptr<LogSink>> sinks;
    bool defaulted = false;
};

SinkList& Sinks() {
    static SinkList list;
    return list;
}

}  // namespace

const char* LogLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
    }
    return "?";
}

void CaptureSink::Write(LogLevel level, std::string_view line) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(line)});
}

std::vector<LogLine> CaptureSink::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

std::vector<std::string> CaptureSink::Texts(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& l : lines_)
        if (l.level == level) out.push_back(l.text);
    return out;
}

bool CaptureSink::Contains(std::string_view text) const { return Count(text) > 0; }

// Compares whole lines: "load" does not count a line "load failed".
size_t CaptureSink::Count(std::string_view text) const {
    std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count_if(lines_.begin(), lines_.end(),
                                             [&](const LogLine& l) { return l.text == text; }));
}

void CaptureSink::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void TerminalSink::Write(LogLevel level, std::string_view line) {
    // Relies on the levels being ordered by severity.
    if (level < minimum_) return;
    FILE* out = level == LogLevel::Info ? stdout : stderr;
    // A string_view need not end in a null character, so the length is passed as the precision.
    std::fprintf(out, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(line.size()), line.data());
    std::fflush(out);
}

// Appends to an existing file. If opening fails, file_ is null and Write drops its lines quietly.
FileSink::FileSink(const std::string& path) { file_ = std::fopen(path.c_str(), "ab"); }

FileSink::~FileSink() {
    if (file_) std::fclose(file_);
}

void FileSink::Write(LogLevel level, std::string_view line) {
    if (!file_) return;
    std::fprintf(file_, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(line.size()), line.data());
    std::fflush(file_);
}

void Log::Write(LogLevel level, std::string_view text) {
    auto& list = Sinks();
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
        std::lock_guard lock(list.mutex);
        // Until someone configures sinks, warnings and errors still reach the terminal.
        if (!list.defaulted && list.sinks.empty()) {
            list.defaulted = true;
            list.sinks.push_back(std::make_shared<TerminalSink>(LogLevel::Warning));
        }
        // The copied pointers keep the sinks alive through the loop below, so a sink removed by
        // another thread may still receive this line.
        sinks = list.sinks;
    }
    for (auto& s : sinks) s->Write(level, text);
}

void Log::AddSink(std::shared_ptr<LogSink> sink) {
    auto& list = Sinks();
    std::lock_guard lock(list.mutex);
    list.defaulted = true;
    list.sinks.push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<LogSink>& sink) {
    auto& list = Sinks();
    std::lock_guard lock(list.mutex);
    list.sinks.erase(std::remove(list.sinks.begin(), list.sinks.end(), sink), list.sinks.end());
}

void Log::ClearSinks() {
    auto& list = Sinks();
    std::lock_guard lock(list.mutex);
    list.defaulted = true;
    list.sinks.clear();
}

// Adds to the sinks already set, which go on receiving lines during the capture.
Log::Capture::Capture() : sink_(std::make_shared<CaptureSink>()) { Log::AddSink(sink_); }

Log::Capture::~Capture() { Log::RemoveSink(sink_); }

}  // namespace Engine
