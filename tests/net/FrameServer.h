// A game-server stand-in for the TCP client tests: a listening socket on 127.0.0.1 that the test
// drives step by step from its own thread (accept, write chosen bytes, read what the client
// sent, close or reset). Every wait is bounded by a deadline and fails the test when it ends.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace NetTest {

using Bytes = std::vector<uint8_t>;

// A frame as the server sends it: 4-byte big-endian length (2 + body), 2-byte code, body.
inline Bytes Frame(uint16_t code, const Bytes& body) {
    uint32_t len = static_cast<uint32_t>(body.size() + 2);
    Bytes out = {uint8_t(len >> 24), uint8_t(len >> 16), uint8_t(len >> 8), uint8_t(len), uint8_t(code >> 8), uint8_t(code)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

class FrameServer {
public:
    explicit FrameServer(int backlog = 16) {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        EXPECT_EQ(::listen(listen_, backlog), 0);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~FrameServer() {
        for (int fd : clients_) ::close(fd);
        ::close(listen_);
    }
    FrameServer(const FrameServer&) = delete;
    FrameServer& operator=(const FrameServer&) = delete;

    int Port() const { return port_; }
    int Accepted() const { return static_cast<int>(clients_.size()); }

    // Accepts the next connection; later calls talk to it.
    bool Accept(int timeoutMs = 5000) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1) {
            ADD_FAILURE() << "no connection to accept";
            return false;
        }
        int fd = ::accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return false;
        clients_.push_back(fd);
        return true;
    }

    void Send(const Bytes& bytes) {
        size_t off = 0;
        while (off < bytes.size()) {
            ssize_t n = ::send(Client(), bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) {
                ADD_FAILURE() << "server send failed";
                return;
            }
            off += static_cast<size_t>(n);
        }
    }

    // Writes `chunk` over and over without blocking for as long as the kernel takes bytes (and at
    // most `limit` bytes); returns how many it took. The stream stays whole across partial writes.
    size_t SendWhileAccepted(const Bytes& chunk, size_t limit, int idleMs) {
        size_t total = 0;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (total < limit && std::chrono::steady_clock::now() < deadline) {
            pollfd p{Client(), POLLOUT, 0};
            if (::poll(&p, 1, idleMs) != 1) break;  // the client stopped reading
            size_t offset = total % chunk.size();
            ssize_t n = ::send(Client(), chunk.data() + offset, chunk.size() - offset, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) break;
            total += static_cast<size_t>(n);
        }
        return total;
    }

    Bytes Read(size_t count, int timeoutMs = 5000) {
        Bytes out;
        while (out.size() < count) {
            pollfd p{Client(), POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) != 1) break;
            uint8_t buf[65536];
            ssize_t n = ::recv(Client(), buf, std::min(sizeof buf, count - out.size()), 0);
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }

    // True when the client ends the connection (orderly or by reset) within the time.
    bool SeesEnd(int timeoutMs = 5000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{Client(), POLLIN, 0};
            if (::poll(&p, 1, 100) != 1) continue;
            uint8_t buf[4096];
            if (::recv(Client(), buf, sizeof buf, 0) <= 0) return true;
        }
        return false;
    }

    void CloseClient() {
        ::close(Client());
        clients_.back() = -1;
    }

    // Closes with a reset instead of an orderly end.
    void ResetClient() {
        linger l{1, 0};
        ::setsockopt(Client(), SOL_SOCKET, SO_LINGER, &l, sizeof l);
        CloseClient();
    }

private:
    int Client() const { return clients_.empty() ? -1 : clients_.back(); }

    int listen_ = -1;
    int port_ = 0;
    std::vector<int> clients_;
};

}  // namespace NetTest
