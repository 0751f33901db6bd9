#include "PlayerTerminal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace Tovela::Player;

namespace {

std::string Contents(FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    return s;
}

}  // namespace

// Worker threads log while the main thread redraws the bar in place: every log line is whole and
// starts below the bar, every bar redraw stays on the bar's own line, and nothing is lost.
TEST(PlayerTerminal, LinesFromWorkerThreadsStartBelowTheBarAndStayWhole) {
    FILE* out = std::tmpfile();
    FILE* err = std::tmpfile();
    ASSERT_TRUE(out && err);
    auto terminal = std::make_shared<PlayerTerminal>(true, out, err);
    UseTerminalBelowTheBar(terminal, Engine::LogLevel::Info);
    std::weak_ptr<PlayerTerminal> weak = terminal;
    constexpr int kThreads = 4, kLines = 150;
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) {
                std::string text = "worker " + std::to_string(t) + " line " + std::to_string(i);
                if (i % 10 == 0) Engine::Log::Warning(text);
                else Engine::Log::Info(text);
            }
        });
    for (int i = 0; i < 300; ++i) terminal->Bar("[###...] " + std::to_string(i) + "%");
    terminal->EndBarLine();
    // The view may go while workers still log: the sink keeps the terminal.
    terminal.reset();
    EXPECT_FALSE(weak.expired());
    for (auto& w : workers) w.join();
    Engine::Log::ClearSinks();
    EXPECT_TRUE(weak.expired());

    std::set<std::string> seen;
    std::string text = Contents(out);
    size_t start = 0;
    for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string line = text.substr(start, nl - start);
        if (line.rfind("[info] worker ", 0) == 0) {
            EXPECT_TRUE(seen.insert(line.substr(7)).second) << line;
            continue;
        }
        // Otherwise a run of bar redraws, each one "\r" and a padded bar.
        ASSERT_FALSE(line.empty());
        for (size_t at = 0; at < line.size(); at += 79) {
            ASSERT_EQ(line[at], '\r') << "a line glued to the bar: " << line.substr(at, 100);
            ASSERT_EQ(line.compare(at + 1, 8, "[###...]"), 0) << line.substr(at, 100);
        }
    }
    EXPECT_EQ(start, text.size()) << "every line ends";
    std::string errors = Contents(err);
    for (start = 0; start < errors.size();) {
        size_t nl = errors.find('\n', start);
        ASSERT_NE(nl, std::string::npos);
        std::string line = errors.substr(start, nl - start);
        ASSERT_EQ(line.rfind("[warning] worker ", 0), 0u) << line;
        EXPECT_TRUE(seen.insert(line.substr(10)).second) << line;
        start = nl + 1;
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kLines));
    std::fclose(out);
    std::fclose(err);
}
