#include "net/RvTcpNetwork.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "net/IPv6SupportMidleware.h"
#include "net/StreamBufferPool.h"
#include "platform/engine/Log.h"

namespace Tovela {

using Engine::Log;

namespace {

const char* const kServerDown = "服务器没有开启";
const char* const kDisposedConnect = "Cannot access a disposed object: the connect was cancelled by Close";
const char* const kDisposedSend = "Cannot access a disposed object: the socket was closed while sending";

constexpr int kMaxIov = 1024;

int32_t ReadInt32BE(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]));
}

int16_t ReadInt16BE(const uint8_t* p) { return static_cast<int16_t>((uint16_t(p[0]) << 8) | uint16_t(p[1])); }

std::string Format(const std::string& pattern, std::initializer_list<std::string> args) {
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}') {
            size_t n = static_cast<size_t>(pattern[i + 1] - '0');
            if (n < args.size()) {
                out += *(args.begin() + n);
                i += 2;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace

RvTcpNetwork::ConnectAttempt::~ConnectAttempt() {
    if (cancelFd >= 0) ::close(cancelFd);
}

RvTcpNetwork::RvTcpNetwork(int maxBytesOnceSent, int maxReceiveBuffer) : RvNetworkBase(maxBytesOnceSent, maxReceiveBuffer) {}

RvTcpNetwork::~RvTcpNetwork() {
    Dispose();
    // Close only runs with a socket; make sure nothing outlives the object either way.
    CancelConnect();
    StopAllThread();
}

void RvTcpNetwork::Dispose() {
    mSendMsgQueue.Dispose();
    RvNetworkBase::Dispose();
}

void RvTcpNetwork::DoConnect() {
    sockaddr_storage address{};
    socklen_t length = 0;
    // The first address the lookup gives decides the family, as IPv6SupportMidleware::getIPType
    // does; resolving once serves both.
    IPv6SupportMidleware::Resolve(mIp, mPort, address, length);

    int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(std::strerror(errno));
    // Frames are small and latency matters more than packing: never hold one back for Nagle.
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);

    int immediate = -1;  // -1: pending
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0)
        immediate = 0;
    else if (errno != EINPROGRESS)
        immediate = errno;

    auto attempt = std::make_shared<ConnectAttempt>();
    attempt->cancelFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (attempt->cancelFd < 0) {
        int err = errno;
        ::close(fd);
        throw std::runtime_error(std::strerror(err));
    }
    mSocketFd = fd;
    mClientSocket = fd;
    mConnectAttempt = attempt;
    mConnectThread = std::thread([this, attempt, fd, immediate] { ConnectThreadMain(attempt, fd, immediate); });

    std::unique_lock lock(attempt->mutex);
    if (!attempt->finished.wait_for(lock, std::chrono::milliseconds(mConnectWaitMs), [&] { return attempt->done; }))
        ReportSocketClosed(ESocketError::ERROR_3, kServerDown);
}

void RvTcpNetwork::ConnectThreadMain(std::shared_ptr<ConnectAttempt> attempt, int fd, int immediate) {
    int err = immediate;
    bool cancelled = false;
    if (err == -1) {
        pollfd fds[2] = {{fd, POLLOUT, 0}, {attempt->cancelFd, POLLIN, 0}};
        while (::poll(fds, 2, -1) < 0 && errno == EINTR) {
        }
        if (fds[1].revents & POLLIN) {
            cancelled = true;
        } else {
            socklen_t len = sizeof err;
            err = 0;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        }
    }

    if (cancelled || IsDisposedSocket(fd)) {
        Log::Info(kDisposedConnect);
    } else if (err != 0) {
        std::string message = std::strerror(err);
        Log::Info(message);
        ReportSocketClosed(ESocketError::ERROR_3, kServerDown + message);
    } else {
        int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        OnConnected();
    }

    {
        std::lock_guard lock(attempt->mutex);
        attempt->done = true;
    }
    attempt->finished.notify_all();
}

void RvTcpNetwork::CancelConnect() {
    if (mConnectAttempt) {
        uint64_t one = 1;
        [[maybe_unused]] ssize_t w = ::write(mConnectAttempt->cancelFd, &one, sizeof one);
    }
    if (mConnectThread.joinable()) mConnectThread.join();
    mConnectAttempt.reset();
}

void RvTcpNetwork::DoClose() {
    // The pending connect must be over before the workers are stopped: it is what starts them.
    mClientSocket = -1;
    CancelConnect();
    RvNetworkBase::DoClose();
}

void RvTcpNetwork::StartAllThread() {
    RvNetworkBase::StartAllThread();
    if (mSendThread.joinable()) return;
    int fd = mSocketFd;
    mSendWork = true;
    mSendThread = std::thread([this, fd] { SendThreadMain(fd); });
}

void RvTcpNetwork::StopAllThread() {
    RvNetworkBase::StopAllThread();
    mSendMsgQueue.Dispose();
    mSendWork = false;
    mSendSemaphore.ProduceResrouce(1);
    if (mSendThread.joinable()) mSendThread.join();
}

void RvTcpNetwork::SendMessage(const ByteArray& msgObj) {
    Log::Info("RvTcpNetwork send msg");
    if (!mSendWork) {
        mStatus = SOCKSTAT::CLOSED;
        ReportSocketClosed(ESocketError::ERROR_1, "net disconnect");
        return;
    }
    mSendMsgQueue.Add(ByteArray(msgObj));
    mSendSemaphore.ProduceResrouce(1);
}

void RvTcpNetwork::SendThreadMain(int fd) {
    std::vector<ByteArray> work;
    work.reserve(10);
    while (mSendWork) {
        mSendSemaphore.WaitResource(1);
        if (mSendMsgQueue.Empty()) continue;
        mSendMsgQueue.MoveTo(work);
        if (mSendWork) {
            int err = WriteAll(fd, work);
            if (err != 0) {
                mStatus = SOCKSTAT::CLOSED;
                if (IsDisposedSocket(fd))
                    ReportSocketClosed(ESocketError::ERROR_1, kDisposedSend);
                else
                    ReportSocketClosed(ESocketError::ERROR_2, std::strerror(err));
            }
        }
        for (auto& a : work) StreamBufferPool::RecycleBuffer(std::move(a));
        work.clear();
    }
    SOCKSTAT connected = SOCKSTAT::CONNECTED;
    mStatus.compare_exchange_strong(connected, SOCKSTAT::CLOSED);
}

int RvTcpNetwork::WriteAll(int fd, const std::vector<ByteArray>& work) {
    size_t index = 0;   // first array not yet fully written
    size_t offset = 0;  // bytes of work[index] already written
    iovec iov[kMaxIov];
    for (;;) {
        while (index < work.size() && offset == work[index].size()) {
            ++index;
            offset = 0;
        }
        if (index == work.size()) return 0;
        int count = 0;
        for (size_t i = index; i < work.size() && count < kMaxIov; ++i) {
            size_t skip = i == index ? offset : 0;
            if (work[i].size() == skip) continue;
            iov[count].iov_base = const_cast<uint8_t*>(work[i].data() + skip);
            iov[count].iov_len = work[i].size() - skip;
            ++count;
        }
        msghdr msg{};
        msg.msg_iov = iov;
        msg.msg_iovlen = static_cast<size_t>(count);
        ssize_t written = ::sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        auto left = static_cast<size_t>(written);
        while (left > 0) {
            size_t rest = work[index].size() - offset;
            if (left < rest) {
                offset += left;
                break;
            }
            left -= rest;
            ++index;
            offset = 0;
        }
    }
}

void RvTcpNetwork::DoReceive(StreamBuffer& buffer, int& bufferCurLen) {
    static const std::string kErr111 = "Tcp receive package catch-> err111  : op={0}|len={1} |{2}  error = {3}";
    // Whatever this call cut is queued in one step, however it ends.
    struct Publish {
        RvTcpNetwork* self;
        ~Publish() { self->mReceiveMsgQueue.Publish(self->mReceived); }
    } publish{this};
    try {
        uint8_t* data = buffer.GetBuffer().data();
        // The frames cut here are copied into the batch's block in one piece, headers included,
        // and each packet points at its body in it: one copy per read instead of one per packet.
        // Room for all of it is taken first, so nothing below can fail for want of memory once
        // packets refer to the block.
        const size_t base = mReceived.bodies.size();
        mReceived.bodies.reserve(base + static_cast<size_t>(bufferCurLen));
        auto consume = [&](int start) {
            mReceived.bodies.insert(mReceived.bodies.end(), data, data + start);
            std::memmove(data, data + start, static_cast<size_t>(bufferCurLen - start));
            bufferCurLen -= start;
        };
        int start = 0;
        while (start + 6 <= bufferCurLen) {
            int32_t len = ReadInt32BE(data + start);
            int code = ReadInt16BE(data + start + 4);
            // In 64 bits: a hostile length near the int range must read as "incomplete", never
            // wrap around into a huge body that looks complete.
            int64_t bodyLength = int64_t(len) - 2;
            if (int64_t(start) + 6 + bodyLength > bufferCurLen) {
                consume(start);
                return;
            }
            try {
                // A body of negative length is refused with the message of the byte-array pool,
                // which bodies were once taken from; the log line keeps it.
                if (bodyLength < 0) throw std::invalid_argument("expectedSize must > 0!");
                mReceived.packets.push_back(
                    {code, static_cast<uint32_t>(base + static_cast<size_t>(start) + 6), static_cast<uint32_t>(bodyLength)});
                start += 6 + static_cast<int>(bodyLength);
            } catch (const std::exception& e) {
                Log::Error(Format(kErr111, {std::to_string(code), std::to_string(len), std::to_string(start + 6), e.what()}));
                start += 6;
            }
        }
        if (start > 0) consume(start);
    } catch (const std::exception& e) {
        Log::Error(Format("Tcp receive package err : {0}\n {1}", {e.what(), "at RvTcpNetwork::DoReceive"}));
    }
}

}  // namespace Tovela
