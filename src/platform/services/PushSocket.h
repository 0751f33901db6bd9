// The sender's side of the local push delivery: connects to the socket a listening client opened
// in its data directory, sends one message and reads the client's answer.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>

#include <string>

#include "util/Result.h"

namespace Engine {

// The socket a client listening on `dataDir` opens.
std::string PushSocketPath(const std::string& dataDir);

// Sends `json` to the client listening on `dataDir` and answers what it said: "ok", or the
// reason it refused the message. Fails when no client listens there or the exchange breaks off.
Tovela::Result<std::string> SendPushMessage(const std::string& dataDir, const std::string& json,
                                            double timeoutSeconds = 5);

// The address of a Unix socket at `path`. A socket address holds 107 bytes of path at most, so
// a longer one is reached through its directory, held open, as "/proc/self/fd/N/name"; the
// address is valid while this object lives.
class UnixSocketAddress {
public:
    explicit UnixSocketAddress(const std::string& path);
    ~UnixSocketAddress();
    UnixSocketAddress(const UnixSocketAddress&) = delete;
    UnixSocketAddress& operator=(const UnixSocketAddress&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&addr_); }
    socklen_t size() const { return sizeof addr_; }

private:
    sockaddr_un addr_{};
    int dirFd_ = -1;
    std::string error_;
};

}  // namespace Engine
