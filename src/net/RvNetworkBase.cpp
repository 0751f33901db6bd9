#include "net/RvNetworkBase.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "net/StreamBufferPool.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

namespace Tovela {

using Engine::Log;

namespace {

std::string ExceptionText(std::exception_ptr e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

RvNetworkBase::RvNetworkBase(int maxBytesOnceSent, int maxReceiveBuffer)
    : mMaxBytesOnceSent(maxBytesOnceSent), mMaxReceiveBuffer(maxReceiveBuffer) {}

RvNetworkBase::~RvNetworkBase() {
    // Derived destructors stop their threads; this catches a base used on its own.
    mReceiveWork = false;
    mReceiveMsgQueue.Wake();
    if (mReceiveThread.joinable()) mReceiveThread.join();
    if (mSocketFd >= 0) ::close(mSocketFd);
}

void RvNetworkBase::SetHostPort(const std::string& ip, int port) {
    mIp = ip;
    mPort = port;
}

void RvNetworkBase::Connect() {
    Close("Connect");
    try {
        if (mDisposed) throw std::logic_error("Cannot access a disposed object: RvTcpNetwork");
        DoConnect();
    } catch (const std::logic_error& e) {
        mStatus = SOCKSTAT::CLOSED;
        ReportSocketClosed(ESocketError::ERROR_3, e.what());
    } catch (const std::exception& e) {
        mStatus = SOCKSTAT::CLOSED;
        ReportSocketClosed(ESocketError::ERROR_4, e.what());
    }
}

void RvNetworkBase::Dispose() {
    mDisposed = true;
    OnConnect = nullptr;
    OnClosed = nullptr;
    ReceivePkgHandle = nullptr;
    Close("Dispose");
}

void RvNetworkBase::OnConnected() {
    StartAllThread();
    mStatus = SOCKSTAT::CONNECTED;
    ReportSocketConnected(ESocketError::NORMAL, "Connect successfully");
}

void RvNetworkBase::StartAllThread() {
    if (mReceiveThread.joinable()) return;
    int fd = mSocketFd;
    mReceiveWork = true;
    mReceiveThread = std::thread([this, fd] { ReceiveThreadMain(fd); });
}

void RvNetworkBase::StopAllThread() {
    mReceiveMsgQueue.Dispose();
    mReceiveWork = false;
    mReceiveMsgQueue.Wake();
    if (mReceiveThread.joinable()) mReceiveThread.join();
}

void RvNetworkBase::DoClose() {
    // Shutting down (not closing) makes the workers' blocking calls return while the descriptor
    // still belongs to us; it is closed after they are joined, so no worker can ever read from a
    // descriptor number that the process has meanwhile reused.
    mClientSocket = -1;
    int fd = mSocketFd;
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
    StopAllThread();
    mSocketFd = -1;
    if (fd >= 0 && ::close(fd) != 0) throw std::runtime_error(std::strerror(errno));
}

void RvNetworkBase::Close(const std::string& reason) {
    if (mClientSocket.load() < 0) return;
    mStatus = SOCKSTAT::CLOSED;
    try {
        DoClose();
    } catch (...) {
        ReportSocketClosed(ESocketError::ERROR_4, "try do close error");
        return;
    }
    ReportSocketClosed(ESocketError::ERROR_5, reason);
}

void RvNetworkBase::UpdateNetState() {
    // Reachability is a device property the engine reports; without a reachable network an open
    // connection is a dead one, whatever the socket says.
    if (Engine::Application::internetReachability() == Engine::NetworkReachability::NotReachable &&
        mStatus.load() == SOCKSTAT::CONNECTED)
        Close("Application.internetReachability");
}

void RvNetworkBase::ReportSocketConnected(int result, const std::string& msg) {
    auto handle = OnConnect.Get();
    if (!handle) return;
    std::lock_guard lock(mNetworkEvtLock);
    mNetworkEvtList.push_back({this, result, msg, std::move(handle)});
    mHasEvents = true;
}

void RvNetworkBase::ReportSocketClosed(int result, const std::string& msg) {
    auto handle = OnClosed.Get();
    if (!handle) return;
    std::lock_guard lock(mNetworkEvtLock);
    mNetworkEvtList.push_back({this, result, msg, std::move(handle)});
    mHasEvents = true;
}

void RvNetworkBase::ReceiveThreadMain(int fd) {
    std::shared_ptr<StreamBuffer> stream;
    try {
        stream = StreamBufferPool::GetStream(mMaxReceiveBuffer, true, true);
        auto& buffer = stream->GetBuffer();
        const int size = stream->size();
        int bufferCurLen = 0;
        const std::function<bool()> stopped = [this] { return !mReceiveWork.load(); };
        while (mReceiveWork) {
            mReceiveMsgQueue.WaitForRoom(mMaxQueuedReceiveBytes, stopped);
            if (!mReceiveWork) break;
            ssize_t n = ::recv(fd, buffer.data() + bufferCurLen, static_cast<size_t>(size - bufferCurLen), 0);
            if (n == 0) break;  // "receive from server 0 bytes,closed it": the server hung up
            if (n < 0) {
                if (errno == EINTR) continue;
                throw std::runtime_error(std::strerror(errno));
            }
            bufferCurLen += static_cast<int>(n);
            DoReceive(*stream, bufferCurLen);
            if (bufferCurLen == size)
                throw std::runtime_error("Receive from sever no enough buff size:" + std::to_string(bufferCurLen));
        }
    } catch (...) {
        std::string message = ExceptionText(std::current_exception());
        if (!IsDisposedSocket(fd) && mStatus.load() == SOCKSTAT::CONNECTED) {
            mStatus = SOCKSTAT::CLOSED;
            ReportSocketClosed(ESocketError::ERROR_4, message);
            // The stream is out of step or broken; let the server see the end of it too.
            ::shutdown(fd, SHUT_RDWR);
        }
    }
    StreamBufferPool::RecycleStream(std::move(stream));
    SOCKSTAT connected = SOCKSTAT::CONNECTED;
    mStatus.compare_exchange_strong(connected, SOCKSTAT::CLOSED);
}

void RvNetworkBase::UpdateNetwork() {
    if (!mReceiveMsgQueue.Empty()) {
        // Out of the members for the length of the delivery, so a handler that runs
        // UpdateNetwork again or reconnects cannot disturb this batch.
        std::vector<PacketBatch> taken = std::move(mTakenBatches);
        ByteArray body = std::move(mDeliveredBody);
        mReceiveMsgQueue.TakeAll(taken);
        // Called through a copy: the handler may clear or replace itself (Dispose) mid-batch.
        auto handler = ReceivePkgHandle;
        // A handler that fails on one packet is logged and the rest of the batch is delivered:
        // dropping them would lose frames the server will not send again.
        if (handler)
            for (const auto& batch : taken)
                for (const auto& packet : batch.packets) {
                    if (!ReceivePkgHandle) continue;
                    body.assign(batch.Body(packet), batch.Body(packet) + packet.length);
                    try {
                        handler(packet.code, body);
                    } catch (...) {
                        Log::Error("Got the an exception :" + ExceptionText(std::current_exception()));
                    }
                }
        mReceiveMsgQueue.Recycle(taken);
        mTakenBatches = std::move(taken);
        mDeliveredBody = std::move(body);
    }

    if (!mHasEvents.load()) return;
    std::vector<RvNetworkEvt> events;
    {
        std::lock_guard lock(mNetworkEvtLock);
        events.swap(mNetworkEvtList);
        mHasEvents = false;
    }
    // Likewise for events: a close after a failing connect callback must still be heard.
    for (auto& e : events) {
        try {
            e.evtHandle(e.sender, e.result, e.msg);
        } catch (...) {
            Log::Error("Got the an exception :" + ExceptionText(std::current_exception()));
        }
    }
}

void RvNetworkBase::SendMessage(const ByteArray&) {}

}  // namespace Tovela
