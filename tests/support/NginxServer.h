// nginx on 127.0.0.1 for tests that need a real production server: HTTP/2 over TLS, or plain
// static serving at speed. Each instance runs its own nginx (own configuration, logs and pid
// file in a temporary folder) on a free port and stops it when destroyed.
//
//   auto cert = Tovela::Test::MakeSelfSignedCertificate(dir);    // from FaultServer.h
//   Tovela::Test::NginxServer nginx({.root = dir, .certFile = cert->first, .keyFile = cert->second});
//   if (!nginx.IsAvailable()) GTEST_SKIP() << "nginx is not installed";
//   ASSERT_TRUE(nginx.IsRunning());
//   ... requests to nginx.Url("/a.bin") ...
//   for (auto& line : nginx.AccessLog()) ...   // "<connection number> <protocol> <status> <uri>"
//
// Faults are not its business; use FaultServer for those.
#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace Tovela::Test {

class NginxServer {
public:
    struct Options {
        std::string root;               // folder to serve (must exist)
        std::string certFile, keyFile;  // both set: HTTPS with HTTP/2
    };

    explicit NginxServer(Options options);
    ~NginxServer();
    NginxServer(const NginxServer&) = delete;
    NginxServer& operator=(const NginxServer&) = delete;

    // False when no nginx binary is installed (then nothing was started and no failure is added).
    bool IsAvailable() const { return available_; }
    bool IsRunning() const { return pid_ > 0; }
    std::string BaseUrl() const;
    std::string Url(std::string_view path) const;

    // One line per request answered so far: "<connection number> <protocol> <status> <uri>".
    // Lines are written as requests complete, so read it after the requests are done.
    std::vector<std::string> AccessLog() const;

    void Stop();

private:
    bool Start(const Options& options);

    bool available_ = false;
    bool tls_ = false;
    pid_t pid_ = -1;
    int port_ = 0;
    std::string work_;  // configuration, logs, temporary folders
};

}  // namespace Tovela::Test
