/*
 * Turns argument strings into an argv, reaps child processes within a bounded time and builds
 * loopback URLs. The functions keep no state; EndChild sends no polite signal itself, so the
 * caller must do that first.
 */
#include "support/LocalProcess.h"

#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace Tovela::Test {

std::vector<char*> SpawnArgv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

void EndChild(pid_t& pid) {
    if (pid <= 0) return;
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    // Zero means the child still runs; its pid (now reaped) or -1 (nothing to wait for) ends the
    // loop.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL can't be caught, so this blocking wait just collects the exit status and
            // leaves no zombie.
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid = -1;
}

std::string LoopbackBaseUrl(bool tls, int port) {
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
}

std::string LoopbackUrl(bool tls, int port, std::string_view path) {
    std::string url = LoopbackBaseUrl(tls, port);
    if (path.empty() || path.front() != '/') url += '/';
    url += path;
    return url;
}

}  // namespace Tovela::Test
