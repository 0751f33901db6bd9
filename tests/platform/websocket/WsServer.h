// Starts ws_server.py (Debian's python3-websockets) on 127.0.0.1 for a test and stops it when
// the object goes away. The server also ends by itself when the test process dies (its standard
// input closes) or after its lifetime.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace WsTest {

// The constructor returns only after the server has printed its port or starting it has failed, so
// Url can be used straight away. Failures are recorded in the running test, not thrown.
class WsServer {
public:
    // With a certificate and key (PEM files) the server speaks wss.
    explicit WsServer(const std::string& cert = "", const std::string& key = "") {
        int in[2], out[2];
        // Close-on-exec keeps the parent's pipe ends out of the child. A child that inherited the
        // write end of its own input would never see that input close. The copies made by dup2
        // stay open.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "pipe failed";
            return;
        }
        std::vector<std::string> args = {"/usr/bin/python3", std::string(TOVELA_SOURCE_DIR) + "/tests/platform/websocket/ws_server.py"};
        secure_ = !cert.empty();
        if (secure_) args.insert(args.end(), {"--cert", cert, "--key", key});
        // These pointers lead into args, which must not change until the spawn; the list has to
        // end with a null.
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
            ADD_FAILURE() << "cannot start " << args[1];
        }
        // With the child's ends closed here, ReadPort sees end of file if the server exits early.
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = out[0];
        ReadPort();
    }

    // Closing the pipes tells the server to end. It gets about 2 s (200 waits of 10 ms) before it
    // is killed, and waitpid collects it either way.
    ~WsServer() {
        if (stdin_ >= 0) ::close(stdin_);
        if (stdout_ >= 0) ::close(stdout_);
        // Must come before kill, where 0 or -1 would address many processes instead of one.
        if (pid_ <= 0) return;
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    WsServer(const WsServer&) = delete;
    WsServer& operator=(const WsServer&) = delete;

    int Port() const { return port_; }
    std::string Url(const std::string& host = "127.0.0.1", const std::string& path = "/") const {
        return std::string(secure_ ? "wss://" : "ws://") + host + ":" + std::to_string(port_) + path;
    }

private:
    // Reads one byte at a time up to the first newline; "PORT 8123" gives 8123. The 100 ms poll
    // lets a silent server still run into the 20 s deadline.
    void ReadPort() {
        std::string line;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{stdout_, POLLIN, 0};
            if (::poll(&p, 1, 100) != 1) continue;
            char c;
            if (::read(stdout_, &c, 1) != 1) break;
            if (c == '\n') {
                if (line.rfind("PORT ", 0) == 0) port_ = std::stoi(line.substr(5));
                return;
            }
            line += c;
        }
        ADD_FAILURE() << "the WebSocket test server did not start";
    }

    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    int port_ = 0;
    bool secure_ = false;
};

}  // namespace WsTest
