// The engine's log: free-text lines at three levels, fanned out to sinks.
//
// Program code logs through Log::Info / Warning / Error and never formats for a particular sink.
// Sinks are the terminal, a file, and a capture sink that tests use to assert exact lines.
// Logging is main-thread by convention but the sink list is guarded, so a worker thread that
// logs (the TCP client's connect callback) cannot tear it.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

const char* LogLevelName(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(LogLevel level, std::string_view line) = 0;
};

struct LogLine {
    LogLevel level;
    std::string text;
};

// Keeps every line in memory; tests read `Lines()` or ask `Contains`.
class CaptureSink : public LogSink {
public:
    void Write(LogLevel level, std::string_view line) override;
    std::vector<LogLine> Lines() const;
    std::vector<std::string> Texts(LogLevel level) const;
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
};

// Writes "[level] text" to stderr (warnings and errors) or stdout (info).
class TerminalSink : public LogSink {
public:
    explicit TerminalSink(LogLevel minimum = LogLevel::Info) : minimum_(minimum) {}
    void Write(LogLevel level, std::string_view line) override;
    void SetMinimum(LogLevel minimum) { minimum_ = minimum; }

private:
    LogLevel minimum_;
};

// Appends lines to a file; flushed per line so a crash loses nothing already logged.
class FileSink : public LogSink {
public:
    explicit FileSink(const std::string& path);
    ~FileSink() override;
    bool IsOpen() const { return file_ != nullptr; }
    void Write(LogLevel level, std::string_view line) override;

private:
    FILE* file_ = nullptr;
};

class Log {
public:
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }
    static void Write(LogLevel level, std::string_view text);

    static void AddSink(std::shared_ptr<LogSink> sink);
    static void RemoveSink(const std::shared_ptr<LogSink>& sink);
    static void ClearSinks();

    // Installs a CaptureSink for the lifetime of the returned object.
    class Capture {
    public:
        Capture();
        ~Capture();
        Capture(const Capture&) = delete;
        Capture& operator=(const Capture&) = delete;
        CaptureSink& operator*() { return *sink_; }
        CaptureSink* operator->() { return sink_.get(); }

    private:
        std::shared_ptr<CaptureSink> sink_;
    };
};

}  // namespace Engine
