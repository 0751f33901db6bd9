// Kills a client in the middle of its boot (first-start copy, update check, download, manifest
// writes) with SIGKILL at random moments, restarts it on the same data directory, and checks
// after every kill that the local manifest still reads and that every file it names is whole.
// The server publishes a new content version before each round, so every restart has work.
//
// 20 rounds by default; TOVELA_CRASH_ROUNDS=200 gives the long mode.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "launch/LaunchFixture.h"
#include "launch/LoadingScreenFixture.h"

extern char** environ;

namespace Tovela::Test {
namespace {

using Clock = std::chrono::steady_clock;

// Seconds a whole boot may take: a few normally, many more on a busy machine running a
// sanitizer build; only a hung child comes near it.
constexpr double kBootLimit = 180;

class CrashConsistencyTest : public LaunchTest {
protected:
    pid_t Spawn(const std::string& dataDir, double seconds) {
        std::vector<std::string> args = {TOVELA_UPDATE_CHILD, Package(), dataDir, std::to_string(seconds)};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_t pid = -1;
        int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(rc, 0);
        return rc == 0 ? pid : -1;
    }
    // Waits for the child at most `seconds`; kills it after that. Its exit code, or -1.
    static int Wait(pid_t pid, double seconds) {
        auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                kill(pid, SIGKILL);
                waitpid(pid, &status, 0);
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The invariant: a manifest, when there is one, reads; every file it names is whole. A
    // manifest may be missing only while none was ever written into this install: the first-start
    // copy writes it last, and from then on it is only ever replaced. Answers the number of
    // records verified.
    size_t ExpectConsistent(const std::string& dataDir, int round, bool manifestWritten) {
        std::string path = dataDir + "/versions.csv";
        if (!std::filesystem::exists(path)) {
            EXPECT_FALSE(manifestWritten) << "round " << round << ": the manifest is gone after one was written";
            return 0;
        }
        auto parsed = VersionInfo::Parse(ReadBytes(path), true);
        EXPECT_TRUE(parsed.ok()) << "round " << round << ": " << parsed.error;
        if (!parsed.ok()) return 0;
        for (const auto& r : parsed.info->FileInfos()) {
            std::string bytes = ReadBytes(dataDir + "/" + r->path);
            EXPECT_EQ(bytes.size(), r->size) << "round " << round << ": " << r->path;
            EXPECT_EQ(FileDigest::Md5(bytes), r->md5) << "round " << round << ": " << r->path;
        }
        return parsed.info->RecordCount();
    }

    // A new version: some files change, one is added; large files drip so downloads take time.
    std::vector<Content> NextVersion(const std::vector<Content>& before, int round, std::mt19937& rng) {
        std::vector<Content> files = before;
        const std::string version = "1.0." + std::to_string(round);
        for (auto& f : files) {
            if (f.path == "config.bytes" || f.path == "uiinit") continue;
            if (rng() % 3 == 0) {
                f.bytes = std::string(f.bytes.size() + rng() % 64, static_cast<char>('a' + rng() % 26));
                f.version = version;
            }
        }
        files.push_back({"extra/r" + std::to_string(round), std::string(1000 + rng() % 4000, 'x'), version});
        Publish(server_, version, files);
        PublishVersionList(server_, R"([{"channel": 1, "version": ")" + version + "\"}]");
        return files;
    }

    FaultServer server_;
};

TEST_F(CrashConsistencyTest, KilledAtRandomMomentsTheInstallNeverNamesABrokenFile) {
    ASSERT_TRUE(server_.IsRunning());
    const char* env = std::getenv("TOVELA_CRASH_ROUNDS");
    const int rounds = env ? std::max(1, std::atoi(env)) : 20;
    std::mt19937 rng(20240611);

    // The package: a loading screen, a config pointing at the server, small and large files.
    std::string scratch = (root_ / "scratch").string();
    std::filesystem::create_directories(scratch);
    WriteLoadingScreenBundle(scratch);
    const std::string config = R"({"channel": 1, "version": "1.0.0", "gameParam": "all", "adJustToken": "",
                                   "updateUrls": [")" + server_.BaseUrl() + "\"]}";
    std::vector<Content> shipped = {{"uiinit", ReadBytes(scratch + "/uiinit"), "1.0.0"}};
    for (int i = 0; i < 40; ++i) shipped.push_back({"lobby/f" + std::to_string(i), std::string(800 + i * 37, 'p'), "1.0.0"});
    for (int i = 0; i < 3; ++i) shipped.push_back({"big/b" + std::to_string(i), std::string(400 * 1024, 'B'), "1.0.0"});
    WritePackage(Package(), "1.0.0", shipped, config);
    std::vector<Content> current = shipped;
    current.push_back({"config.bytes", config, "1.0.0"});
    server_.SetFault("/version/Android/*", Fault::Drip(32 * 1024, 0.002));

    // How long one whole boot takes, measured on a scratch install: kills land within it.
    const std::string dataDir = (root_ / "data").string();
    current = NextVersion(current, 1, rng);
    auto started = Clock::now();
    pid_t probe = Spawn((root_ / "probe").string(), kBootLimit);
    ASSERT_EQ(Wait(probe, kBootLimit), 0);
    const double fullRun = std::chrono::duration<double>(Clock::now() - started).count();

    // Kills land uniformly within the time a boot takes. A machine busier than during the probe
    // makes boots slower and kills land earlier in them: a round that ended before any manifest
    // was written widens the window for the next, and rounds go on (up to three times as many)
    // until half of them had files to verify.
    double window = fullRun * 1.1;
    const int wanted = std::max(1, rounds / 2);
    bool manifestWritten = false;  // since the install last started over
    int verified = 0;               // rounds whose manifest named files to check
    int round = 1;
    for (int made = 0; made < rounds || (verified < wanted && made < rounds * 3); ++made) {
        ++round;
        // Now and then the install starts over, so kills also land in the first-start copy.
        if (round % 5 == 0) {
            std::filesystem::remove_all(dataDir);
            manifestWritten = false;
        }
        std::filesystem::create_directories(dataDir);
        current = NextVersion(current, round, rng);
        pid_t child = Spawn(dataDir, kBootLimit);
        ASSERT_GT(child, 0);
        std::uniform_real_distribution<double> when(0.0, window);
        std::this_thread::sleep_for(std::chrono::duration<double>(when(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Killed, or done before the kill landed; anything else is a crash or a failed boot.
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        EXPECT_TRUE(killed || finished) << "round " << round << ": the child ended with status " << status;
        size_t records = ExpectConsistent(dataDir, round, manifestWritten);
        if (HasFailure()) return;
        if (std::filesystem::exists(dataDir + "/versions.csv")) manifestWritten = true;
        if (records > 0) {
            ++verified;
        } else if (!finished) {
            window = std::min(window * 1.25, fullRun * 8);
        }
    }
    // Kills that all landed before the first manifest would prove nothing.
    EXPECT_GE(verified, wanted) << "too few rounds had an installed manifest to check";

    // Left alone, the last run completes the newest version.
    pid_t last = Spawn(dataDir, kBootLimit);
    ASSERT_EQ(Wait(last, kBootLimit), 0);
    ExpectConsistent(dataDir, round + 1, manifestWritten);
    auto parsed = VersionInfo::Parse(ReadBytes(dataDir + "/versions.csv"), true);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.info->version, "1.0." + std::to_string(round));
    for (const auto& f : current) EXPECT_EQ(ReadBytes(dataDir + "/" + f.path), f.bytes) << f.path;
}

}  // namespace
}  // namespace Tovela::Test
