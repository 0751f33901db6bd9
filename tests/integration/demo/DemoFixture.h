// What `make demo` does, as a test: the demo content packed by the real `tovela-pack`, both
// content versions published, the server tree served by `python3 -m http.server` on a free
// loopback port, and the real `tovela-player` run on it with the stepped clock. Every child
// process has a wall-clock bound, is killed when it overstays and dies with the test process.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "util/Md5.h"
#include "launch/VersionInfo.h"

extern char** environ;

namespace Tovela::Test {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// An account for a child that file permissions must bind (they do not bind root).
struct Account {
    uid_t uid = 0;
    gid_t gid = 0;
};

// "nobody", which every Debian system has; none when the system lacks it.
inline std::optional<Account> UnprivilegedAccount() {
    const passwd* pw = getpwnam("nobody");
    if (!pw || pw->pw_uid == 0) return std::nullopt;
    return Account{pw->pw_uid, pw->pw_gid};
}

// Gives `path` and everything below it to `account`.
inline void GiveTo(const fs::path& path, const Account& account) {
    EXPECT_EQ(::lchown(path.c_str(), account.uid, account.gid), 0) << path;
    if (!fs::is_directory(path)) return;
    for (const auto& e : fs::recursive_directory_iterator(path))
        EXPECT_EQ(::lchown(e.path().c_str(), account.uid, account.gid), 0) << e.path();
}

// A child process whose stdout and stderr go to two files; with `as`, it runs as that account.
class Child {
public:
    Child(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err,
          const std::optional<Account>& as = std::nullopt) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // Opened here, so the account needs no way through the folders above the program.
        int program = as ? open(args[0], O_RDONLY | O_CLOEXEC) : -1;
        pid_ = fork();
        if (pid_ == 0) {
            int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0) _exit(126);
            dup2(o, 1);
            dup2(e, 2);
            if (as) {
                if (program < 0 || setgroups(0, nullptr) != 0 || setgid(as->gid) != 0 || setuid(as->uid) != 0 ||
                    chdir("/") != 0)
                    _exit(125);
            }
            // A child never outlives a test process that died without cleaning up (set after
            // the change of account, which clears it).
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (as) fexecve(program, args.data(), environ);
            else execvp(args[0], args.data());
            _exit(127);
        }
        if (program >= 0) close(program);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Kill(); }

    bool Started() const { return pid_ > 0; }
    // The exit code, or -1 when the child had to be killed after `seconds`.
    int Wait(double seconds) {
        if (pid_ <= 0) return -1;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (r < 0) return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Kill();
        return -1;
    }
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        return waitpid(pid_, &status, WNOHANG) == 0;
    }
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::string all() const { return out + err; }
};

// Runs a command to its end (at most `seconds`, a bound for a hung child that a busy machine
// running a sanitizer build stays far below), as `as` when given.
inline RunResult RunCommand(const std::vector<std::string>& argv, const fs::path& scratch, double seconds = 180,
                            const std::optional<Account>& as = std::nullopt) {
    static std::atomic<int> n{0};
    int id = ++n;
    fs::path out = scratch / ("run" + std::to_string(id) + ".out"), err = scratch / ("run" + std::to_string(id) + ".err");
    RunResult r;
    {
        Child child(argv, out, err, as);
        r.exitCode = child.Wait(seconds);
    }
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    return r;
}

// `python3 -m http.server` on a port the system picks, serving `root`; stopped when destroyed.
class StaticServer {
public:
    StaticServer(const fs::path& root, const fs::path& scratch) : log_(scratch / "server.log") {
        fs::create_directories(root);
        child_ = std::make_unique<Child>(std::vector<std::string>{"python3", "-u", "-m", "http.server", "0", "--bind",
                                                                  "127.0.0.1", "--directory", root.string()},
                                         log_, scratch / "server.err");
        // It prints "Serving HTTP on 127.0.0.1 port N (...)" once it listens.
        std::regex line(R"(port (\d+))");
        for (int i = 0; i < 1000 && child_->Running(); ++i) {
            std::smatch m;
            std::string text = ReadFile(log_);
            if (std::regex_search(text, m, line)) {
                port_ = std::stoi(m[1]);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ~StaticServer() { Stop(); }
    void Stop() { child_->Kill(); }
    int port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // Request lines the server logged ("GET /version/... HTTP/1.1").
    std::string Requests() const { return ReadFile(log_.parent_path() / "server.err"); }

private:
    fs::path log_;
    std::unique_ptr<Child> child_;
    int port_ = 0;
};

class DemoTest : public ::testing::Test {
protected:
    static constexpr const char* kPlayer = TOVELA_PLAYER;
    static constexpr const char* kPack = TOVELA_PACK;

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tovela-demo-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "no scratch directory";
        root_ = pattern;
        source_ = fs::path(TOVELA_SOURCE_DIR) / "demo";
    }
    void TearDown() override {
        server_.reset();
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(root_, fs::directory_options::skip_permission_denied, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
            if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(root_, ec);
    }

    fs::path Package() const { return root_ / "package"; }
    fs::path Data() const { return root_ / "data"; }
    fs::path ServerTree() const { return root_ / "server"; }

    // Starts the server, then packs 1.0.0 into Package() and publishes 1.0.0 and 1.0.1 for
    // Android, the configuration pointing at the server. `changeUpdate` may alter the 1.0.1
    // source tree before it is packed.
    void PackAndPublish(const std::function<void(const fs::path&)>& changeUpdate = nullptr) {
        server_ = std::make_unique<StaticServer>(ServerTree(), root_);
        ASSERT_GT(server_->port(), 0) << "the update server did not start";
        std::string config = ReadFile(source_ / "content/config.json");
        config = std::regex_replace(config, std::regex(R"("updateUrl": "[^"]*")"), "\"updateUrl\": \"" + server_->Url() + "\"");
        ASSERT_NE(config.find(server_->Url()), std::string::npos);
        WriteFile(root_ / "config.json", config);

        fs::path update = root_ / "src-1.0.1";
        fs::copy(source_ / "content", update, fs::copy_options::recursive);
        fs::copy(source_ / "update", update, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        if (changeUpdate) changeUpdate(update);

        const std::string cfg = (root_ / "config.json").string();
        // One worker: the parallel build now and then fails to create an archive ("Read-only
        // archive"), which is not what these tests are about.
        Pack({kPack, "-j", "1", "build", (source_ / "content").string(), Package().string(), "--version", "1.0.0", "--config", cfg});
        Pack({kPack, "-j", "1", "build", update.string(), (root_ / "package-1.0.1").string(), "--version", "1.0.1", "--config", cfg});
        Pack({kPack, "publish", Package().string(), ServerTree().string(), "--platform", "Android"});
        Pack({kPack, "publish", (root_ / "package-1.0.1").string(), ServerTree().string(), "--platform", "Android"});
    }
    // The starter tree of `tovela-pack init`, built into `package`: the smallest package that
    // boots.
    void StarterPackage(const fs::path& package) {
        fs::path tree = root_ / ("starter-" + std::to_string(++starters_));
        Pack({kPack, "init", tree.string()});
        Pack({kPack, "-j", "1", "build", tree.string(), package.string()});
    }
    void Pack(const std::vector<std::string>& argv) {
        RunResult r = RunCommand(argv, root_);
        ASSERT_EQ(r.exitCode, 0) << r.all();
    }

    RunResult Play(std::vector<std::string> extra = {}, double seconds = 60) {
        std::vector<std::string> argv = {kPlayer, "--package-dir", Package().string(), "--data-dir", Data().string(),
                                         "--stepped", "--frames", "20000"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return RunCommand(argv, root_, seconds);
    }

    std::shared_ptr<VersionInfo> Manifest(const fs::path& path) const {
        auto parsed = VersionInfo::Parse(ReadFile(path), true);
        EXPECT_TRUE(parsed.ok()) << path << ": " << parsed.error;
        return parsed.info;
    }
    std::shared_ptr<VersionInfo> ServerManifest(const std::string& version) const {
        return Manifest(ServerTree() / "version/Android" / version / "versions.csv");
    }

    // Every file the manifest of `version` on the server lists (without the games' files unless
    // `withGames`) is installed with the digest and size of its record, and the local manifest
    // has that version and the same record.
    void ExpectInstalled(const std::string& version, bool withGames = true) {
        auto remote = ServerManifest(version);
        auto local = Manifest(Data() / "versions.csv");
        ASSERT_TRUE(remote && local);
        EXPECT_EQ(local->version, version);
        for (const auto& r : remote->FileInfos()) {
            if (!withGames && IsGameFile(r->path)) continue;
            auto md5 = Md5::OfFile((Data() / r->path).string());
            ASSERT_TRUE(md5) << r->path << " is not installed";
            EXPECT_EQ(md5.value(), r->md5) << r->path;
            auto l = local->GetVersionFileInfo(r->path);
            ASSERT_TRUE(l) << r->path << " is not in the local manifest";
            EXPECT_EQ(l->md5, r->md5) << r->path;
            EXPECT_EQ(l->size, r->size) << r->path;
        }
    }
    static bool IsGameFile(const std::string& path) {
        return path.rfind("game_", 0) == 0 || path.rfind("luabytes/game_", 0) == 0;
    }

    // The lines of `text` that contain each of `parts`, in this order.
    static ::testing::AssertionResult InOrder(const std::string& text, const std::vector<std::string>& parts) {
        size_t at = 0;
        for (const auto& p : parts) {
            size_t found = text.find(p, at);
            if (found == std::string::npos)
                return ::testing::AssertionFailure() << "\"" << p << "\" missing (or out of order) in:\n" << text;
            at = found + p.size();
        }
        return ::testing::AssertionSuccess();
    }

    fs::path root_, source_;
    std::unique_ptr<StaticServer> server_;
    int starters_ = 0;
};

}  // namespace Tovela::Test
