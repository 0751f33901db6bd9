// The TCP transport to the game server: connect with a 300 ms patience, a send thread that
// writes queued frames, and the receive framing (4-byte big-endian length = 2 + body length,
// 2-byte big-endian code, body).
//
// Threads beside the main thread: the connect thread (waits for the asynchronous connect, then
// starts the workers and reports), the receive thread (RvNetworkBase) and the send thread. All
// of them block on the socket, a semaphore or a condition; none of them polls or calls a
// script. Close and reconnect join every one of them before returning.
//
// Hostile servers: a frame longer than the receive buffer ends the connection with -4; a length
// below 2 is logged and skipped; received packets waiting for the main thread are capped
// (RvNetworkBase::mMaxQueuedReceiveBytes), so a flood holds the server back instead of growing
// memory.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "net/MessageQueue.h"
#include "net/RvNetworkBase.h"
#include "net/RvSemaphore.h"

namespace Tovela {

class RvTcpNetwork : public RvNetworkBase {
public:
    // How long Connect waits for the connect before reporting -3; the attempt goes on after it.
    static constexpr int kConnectWaitMs = 300;
    // The wait this client uses; tests on a loaded machine give the connect thread more time.
    int mConnectWaitMs = kConnectWaitMs;

    RvTcpNetwork(int maxBytesOnceSent, int maxReceiveBuffer);
    ~RvTcpNetwork() override;

    void Dispose() override;
    void DoClose() override;
    void StartAllThread() override;
    void StopAllThread() override;
    void DoReceive(StreamBuffer& buffer, int& bufferCurLen) override;
    void SendMessage(const ByteArray& msgObj) override;

protected:
    void DoConnect() override;

private:
    // One asynchronous connect: the connect thread waits on the socket and on `cancelFd`, which
    // DoClose signals to end a connect that is still pending.
    struct ConnectAttempt {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        int cancelFd = -1;
        ~ConnectAttempt();
    };

    void ConnectThreadMain(std::shared_ptr<ConnectAttempt> attempt, int fd, int immediateError);
    void CancelConnect();
    void SendThreadMain(int fd);
    // Writes every array of `work` with as few system calls as the kernel allows. Returns 0 or
    // the errno of the failure.
    static int WriteAll(int fd, const std::vector<ByteArray>& work);

    // Packets cut by one DoReceive call, queued together (receive thread only).
    PacketBatch mReceived;

    std::thread mConnectThread;
    std::shared_ptr<ConnectAttempt> mConnectAttempt;
    std::thread mSendThread;
    std::atomic<bool> mSendWork{false};
    RvSemaphore mSendSemaphore;
    MessageQueue mSendMsgQueue{10};
};

}  // namespace Tovela
