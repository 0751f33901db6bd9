/*
 * Delivers one message to a listening client over a Unix stream socket and brings back its reply.
 * SendPushMessage builds the socket's path from the data directory, has UnixSocketAddress fit it
 * into a sockaddr_un, then connects, writes the message, closes its writing side and reads until
 * the client closes. No length is sent: ending the stream marks the end of the message. A refusal
 * by the client is still a successful Result carrying its text.
 */
#include "platform/services/PushSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/services/ServiceSettings.h"

namespace Engine {

using Tovela::Result;

std::string PushSocketPath(const std::string& dataDir) {
    return dataDir + "/" + ServiceSettings::Get().pushSocketName;
}

UnixSocketAddress::UnixSocketAddress(const std::string& path) {
    addr_.sun_family = AF_UNIX;
    std::string target = path;
    if (target.size() >= sizeof addr_.sun_path) {
        size_t slash = path.rfind('/');
        std::string dir = slash == std::string::npos ? "." : path.substr(0, slash);
        dirFd_ = ::open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirFd_ < 0) {
            error_ = "cannot open " + dir + ": " + std::strerror(errno);
            return;
        }
        // With descriptor 7 and a path ending in "/push.sock" this gives
        // "/proc/self/fd/7/push.sock". For a path without a slash, npos + 1 wraps to 0, so the
        // whole path is the name.
        target = "/proc/self/fd/" + std::to_string(dirFd_) + "/" + path.substr(slash + 1);
        if (target.size() >= sizeof addr_.sun_path) {
            error_ = "the socket name of " + path + " is too long";
            return;
        }
    }
    std::memcpy(addr_.sun_path, target.c_str(), target.size() + 1);
}

UnixSocketAddress::~UnixSocketAddress() {
    if (dirFd_ >= 0) ::close(dirFd_);
}

Result<std::string> SendPushMessage(const std::string& dataDir, const std::string& json, double timeoutSeconds) {
    using R = Result<std::string>;
    const std::string path = PushSocketPath(dataDir);
    UnixSocketAddress addr(path);
    if (!addr.ok()) return R::Fail(addr.error());

    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return R::Fail(std::string("cannot make a socket: ") + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    if (::connect(fd, addr.get(), addr.size()) != 0) {
        if (errno == ENOENT || errno == ECONNREFUSED || errno == ENOTDIR)
            return R::Fail("no client is listening in " + dataDir + " (start tovela-player with --push-listen)");
        return R::Fail("cannot reach " + path + ": " + std::strerror(errno));
    }
    size_t sent = 0;
    while (sent < json.size()) {
        // Without MSG_NOSIGNAL, writing to a client that has already closed would end this process
        // with SIGPIPE.
        ssize_t n = ::send(fd, json.data() + sent, json.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        // The client may refuse a message before reading all of it; its answer still follows.
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(fd, SHUT_WR);

    std::string answer;
    // One deadline covers all reads, so an answer arriving in pieces cannot stretch it: with 5
    // seconds, a piece after 2 leaves about 3000 ms for the next poll.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    char buffer[1024];
    for (;;) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        pollfd p{fd, POLLIN, 0};
        // A negative time-out would make poll wait for ever, so the remaining time is tested
        // first.
        if (left <= 0 || ::poll(&p, 1, left) <= 0) return R::Fail("the client did not answer within the time-out");
        ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        answer.append(buffer, static_cast<size_t>(got));
    }
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
    if (answer.empty()) return R::Fail("the client closed the connection without an answer");
    return answer;
}

}  // namespace Engine
