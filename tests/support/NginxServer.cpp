/*
 * Runs a private nginx for one test object. The constructor looks for a binary, and Start then
 * makes a temporary folder, writes a configuration into it, spawns nginx and polls the port until
 * a connection succeeds. The process id is the shared state: it is positive only while there is a
 * child to end, which makes Stop harmless when repeated. The destructor stops the server before it
 * deletes the folder that nginx writes to.
 */
#include "support/NginxServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "support/FaultServer.h"
#include "support/LocalProcess.h"

extern char** environ;

namespace Tovela::Test {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Returns the first candidate this user may execute, or an empty string, which the constructor
// takes as "not installed".
std::string NginxBinary() {
    for (const char* p : {"/usr/sbin/nginx", "/usr/bin/nginx", "/usr/local/sbin/nginx"}) {
        if (access(p, X_OK) == 0) return p;
    }
    return {};
}

// One connection attempt, closed at once; success shows that something listens on the port. No
// request is sent, so the probe asks for no file.
bool Accepts(int port) {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    close(s);
    return ok;
}

}  // namespace

NginxServer::NginxServer(Options options) {
    if (NginxBinary().empty()) return;
    available_ = true;
    // Start can fail with the child still running (on timeout) or with none at all; Stop handles
    // both.
    if (!Start(options)) {
        ADD_FAILURE() << "nginx did not start; see " << work_ << "/logs";
        Stop();
    }
}

NginxServer::~NginxServer() {
    Stop();
    if (!work_.empty()) {
        std::error_code ec;
        fs::remove_all(work_, ec);
    }
}

bool NginxServer::Start(const Options& options) {
    std::string pattern = (fs::temp_directory_path() / "tovela-nginx-XXXXXX").string();
    // mkdtemp replaces the X's in place, so `pattern` then holds the real path. It creates the
    // folder for its owner alone, hence the wider permissions below.
    if (!mkdtemp(pattern.data())) return false;
    work_ = pattern;
    fs::create_directories(fs::path(work_) / "logs");
    fs::create_directories(fs::path(work_) / "tmp");
    // Workers may run as another user when the tests run as root.
    fs::permissions(work_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    tls_ = !options.certFile.empty() && !options.keyFile.empty();
    port_ = FaultServer::UnusedPort();

    std::ofstream conf(fs::path(work_) / "nginx.conf");
    // The pid file, logs and temporary paths all lie in this instance's folder, so several
    // instances can run side by side without sharing files.
    conf << "worker_processes 1;\n"
         << "pid " << work_ << "/nginx.pid;\n"
         << "error_log " << work_ << "/logs/error.log warn;\n"
         << "events { worker_connections 256; }\n"
         << "http {\n"
         << "  log_format conn '$connection $server_protocol $status $request_uri';\n"
         << "  access_log " << work_ << "/logs/access.log conn;\n"
         << "  client_body_temp_path " << work_ << "/tmp/body;\n"
         << "  proxy_temp_path " << work_ << "/tmp/proxy;\n"
         << "  fastcgi_temp_path " << work_ << "/tmp/fastcgi;\n"
         << "  uwsgi_temp_path " << work_ << "/tmp/uwsgi;\n"
         << "  scgi_temp_path " << work_ << "/tmp/scgi;\n"
         << "  server {\n"
         << "    listen 127.0.0.1:" << port_ << (tls_ ? " ssl http2" : "") << ";\n";
    if (tls_) {
        conf << "    ssl_certificate " << options.certFile << ";\n"
             << "    ssl_certificate_key " << options.keyFile << ";\n";
    }
    conf << "    root " << options.root << ";\n"
         << "  }\n"
         << "}\n";
    // Closing flushes the text to disk; nginx must not start on a half-written file.
    conf.close();

    std::string binary = NginxBinary();
    std::string confPath = work_ + "/nginx.conf";
    // "daemon off" keeps nginx in the spawned process. Otherwise that process would fork and exit,
    // and the pid kept here would no longer be the server's.
    std::vector<std::string> args = {binary, "-p", work_, "-c", confPath, "-g", "daemon off;"};
    std::vector<char*> argv = SpawnArgv(args);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string stderrLog = work_ + "/logs/stderr.log";
    // Descriptor 2 goes to a file, which catches messages nginx prints before its error log is
    // open.
    posix_spawn_file_actions_addopen(&actions, 2, stderrLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    pid_ = pid;

    auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        int status = 0;
        // Checked before the port, so an early exit is reported at once instead of after ten
        // seconds. waitpid has reaped the child here, so the pid must be forgotten and not
        // signalled later.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;  // it exited: a bad configuration or a taken port
            return false;
        }
        if (Accepts(port_)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Timed out with the child alive: pid_ stays set so that the constructor's Stop can end it.
    return false;
}

void NginxServer::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);  // fast shutdown; the access log is written per request already
    EndChild(pid_);
}

std::string NginxServer::BaseUrl() const { return LoopbackBaseUrl(tls_, port_); }

std::string NginxServer::Url(std::string_view path) const { return LoopbackUrl(tls_, port_, path); }

std::vector<std::string> NginxServer::AccessLog() const {
    std::vector<std::string> lines;
    // If the log can't be opened, the loop reads nothing and the result is empty.
    std::ifstream in(work_ + "/logs/access.log");
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

}  // namespace Tovela::Test
