// Kills a client with SIGKILL while it queues and delivers attribution events, again and again
// on one data directory, then lets a last run finish. Every event a run reported as tracked
// reaches the collector, and repeats stay within what the kills can explain: at most the one
// batch in flight per kill.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <random>
#include <set>

#include <rapidjson/document.h>

#include "ServicesFixture.h"
#include "support/FaultServer.h"

extern char** environ;

namespace Tovela::Test {
namespace {

using Clock = std::chrono::steady_clock;

// A child whose stdout the test reads line by line.
class Child {
public:
    explicit Child(std::vector<std::string> args) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return;
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        out_ = fds[0];
    }
    ~Child() {
        Kill();
        if (out_ >= 0) ::close(out_);
    }
    bool started() const { return pid_ > 0; }
    // Reads what the child prints until `seconds` pass or it closes its output.
    void ReadFor(double seconds) {
        auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        char buffer[512];
        for (;;) {
            int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
            if (left <= 0) return;
            pollfd p{out_, POLLIN, 0};
            if (::poll(&p, 1, left) <= 0) return;
            ssize_t n = ::read(out_, buffer, sizeof buffer);
            if (n <= 0) return;
            text_.append(buffer, static_cast<size_t>(n));
        }
    }
    // True when the child was still running.
    bool Kill() {
        if (pid_ <= 0) return false;
        bool running = ::waitpid(pid_, nullptr, WNOHANG) == 0;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return running;
    }
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const std::string& text() const { return text_; }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string text_;
};

class CollectorKillTest : public ServicesTest {};

TEST_F(CollectorKillTest, NothingTrackedIsLostAndRepeatsStayWithinTheKills) {
    FaultServer server;
    ASSERT_TRUE(server.IsRunning());
    // Answers take a while, so kills often land with a batch in flight.
    server.SetFault("/collect", Fault::Delay(0.03));
    const std::string data = (root_ / "persistent").string();
    const std::string url = server.Url("/collect");
    constexpr int kRounds = 8, kPerRound = 5, kBatch = 3;

    std::mt19937 rng(20240501);
    std::set<std::string> tracked;
    int kills = 0;
    auto collectTracked = [&tracked](const std::string& text) {
        size_t at = 0;
        while ((at = text.find("tracked ", at)) != std::string::npos) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) break;  // a line cut by the kill is not a report
            tracked.insert(text.substr(at + 8, end - at - 8));
            at = end;
        }
    };
    for (int round = 0; round < kRounds; ++round) {
        Child child({TOVELA_ATTRIBUTION_CHILD, data, url, std::to_string(round * kPerRound), std::to_string(kPerRound), "20"});
        ASSERT_TRUE(child.started());
        child.ReadFor(std::uniform_real_distribution<double>(0.0, 0.25)(rng));
        if (child.Kill()) ++kills;
        collectTracked(child.text());
    }
    Child last({TOVELA_ATTRIBUTION_CHILD, data, url, "1000", "0", "30"});
    ASSERT_TRUE(last.started());
    last.ReadFor(40);
    EXPECT_EQ(last.Wait(), 0) << last.text();
    EXPECT_NE(last.text().find("delivered"), std::string::npos);

    std::map<std::string, int> received;
    for (const auto& r : server.RequestsFor("/collect")) {
        rapidjson::Document d;
        d.Parse(r.body.c_str());
        ASSERT_TRUE(d.IsObject() && d.HasMember("events")) << r.body;
        std::set<std::string> inThisBatch;
        for (auto& e : d["events"].GetArray()) {
            std::string name = e["event"].GetString();
            EXPECT_TRUE(inThisBatch.insert(name).second) << name << " twice in one batch";
            ++received[name];
        }
    }
    for (const auto& name : tracked) EXPECT_GE(received[name], 1) << name << " was tracked but never arrived";
    int repeats = 0;
    for (const auto& [name, n] : received) repeats += n - 1;
    EXPECT_LE(repeats, kills * kBatch) << "kills: " << kills;
    EXPECT_FALSE(tracked.empty());
}

}  // namespace
}  // namespace Tovela::Test
