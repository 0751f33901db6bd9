// The socket side of the game-server connection that every transport shares: the socket, the
// receive thread, and the hand-off of packets and connection events to the main thread.
//
// Threads: all public operations, `UpdateNetwork` and every callback run on the main thread.
// The receive thread (and, in RvTcpNetwork, the send and connect threads) only queue: packets go
// to `mReceiveMsgQueue`, events to `mNetworkEvtList`, and `UpdateNetwork` delivers both once per
// frame. No lock is held while a callback runs, so a callback may close or reconnect the client.
//
// Not for: framing outgoing data. `SendMessage` writes the caller's bytes unchanged; scripts pass
// complete frames.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/ByteArray.h"
#include "net/ESocketError.h"
#include "net/NetworkHandler.h"
#include "net/PacketBatchQueue.h"
#include "net/RvNetworkEvt.h"
#include "net/SOCKSTAT.h"
#include "net/StreamBuffer.h"

namespace Tovela {

class RvNetworkBase {
public:
    using EventHandle = RvNetworkEvt::Handle;
    using PackageHandle = std::function<void(int code, const ByteArray& body)>;

    // Received packets waiting for the main thread are capped at about this many bytes by
    // default; the receive thread then stops reading and the server is held back by TCP.
    static constexpr size_t kDefaultMaxQueuedReceiveBytes = 8u << 20;

    RvNetworkBase(int maxBytesOnceSent, int maxReceiveBuffer);
    virtual ~RvNetworkBase();

    RvNetworkBase(const RvNetworkBase&) = delete;
    RvNetworkBase& operator=(const RvNetworkBase&) = delete;

    NetworkHandler<void(RvNetworkBase*, int, const std::string&)> OnConnect;
    NetworkHandler<void(RvNetworkBase*, int, const std::string&)> OnClosed;
    // Main thread only. The body is reused for the next packet after the call: copy what you
    // keep.
    PackageHandle ReceivePkgHandle;

    void SetHostPort(const std::string& ip, int port);
    // Closes a previous connection (reported as -5 "Connect"), then starts a new one. Blocks for
    // the name lookup and at most 300 ms of the connect.
    void Connect();
    bool IsConnect() const { return mStatus.load() == SOCKSTAT::CONNECTED; }
    SOCKSTAT Status() const { return mStatus.load(); }
    // Closes the connection when the device reports no network.
    void UpdateNetState();
    // The socket's descriptor, or -1 when closed.
    int ClientSocket() const { return mClientSocket.load(); }

    virtual void Dispose();
    virtual void OnConnected();
    virtual void StartAllThread();
    virtual void StopAllThread();
    virtual void DoClose();
    virtual void Close(const std::string& reason);
    // Cuts packets out of `buffer[0 .. bufferCurLen)`, queues them and leaves the rest at the
    // front of the buffer. Runs on the receive thread.
    virtual void DoReceive(StreamBuffer& buffer, int& bufferCurLen) = 0;
    virtual void UpdateNetwork();
    virtual void SendMessage(const ByteArray& msgObj);

    // The cap on received bytes waiting for UpdateNetwork; set before connecting.
    size_t mMaxQueuedReceiveBytes = kDefaultMaxQueuedReceiveBytes;

protected:
    virtual void DoConnect() = 0;
    void ReportSocketConnected(int result, const std::string& msg);
    void ReportSocketClosed(int result, const std::string& msg);
    void ReceiveThreadMain(int fd);
    // True once the socket `fd` has been taken away by DoClose: its failures are expected.
    bool IsDisposedSocket(int fd) const { return mClientSocket.load() != fd; }

    std::vector<RvNetworkEvt> mNetworkEvtList;
    std::mutex mNetworkEvtLock;
    // Mirrors !mNetworkEvtList.empty(), so a frame without events takes no lock.
    std::atomic<bool> mHasEvents{false};

    int mMaxBytesOnceSent;
    int mMaxReceiveBuffer;
    // What ClientSocket shows: cleared first when closing, so workers can tell their failures
    // were caused by the close.
    std::atomic<int> mClientSocket{-1};
    // The descriptor of the current connection, owned by the main thread: set before any worker
    // starts, closed only after every worker has been joined.
    int mSocketFd = -1;
    std::string mIp;
    int mPort = 0;
    std::atomic<SOCKSTAT> mStatus{SOCKSTAT::CLOSED};
    std::thread mReceiveThread;
    std::atomic<bool> mReceiveWork{false};
    std::atomic<bool> mDisposed{false};
    // Main-thread scratch of UpdateNetwork, kept for their storage: the batches being delivered
    // and the array each body is handed to the handler in.
    std::vector<PacketBatch> mTakenBatches;
    ByteArray mDeliveredBody;
    PacketBatchQueue mReceiveMsgQueue;
};

}  // namespace Tovela
