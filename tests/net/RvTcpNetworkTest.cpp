/*
 * Tests the TCP client against a real loopback server and, for the framing alone, against bytes
 * placed straight into a receive buffer. A frame is a four-byte big-endian length, a two-byte
 * signed code and the body, and the length counts the code and the body. The client connects,
 * reads and sends in the background but hands results over in UpdateNetwork, so a test has to pump
 * that call before it looks at what was recorded. Client collects those results as events and
 * packets, and Framing drives the same client without a socket. The result numbers and message
 * texts are compared literally, so changing one in the client breaks a test here.
 */
#include "net/RvTcpNetwork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <tuple>

#include "net/FrameServer.h"
#include "net/StreamBufferPool.h"
#include "platform/engine/Application.h"
#include "platform/engine/Log.h"

using NetTest::Bytes;
using NetTest::Concat;
using NetTest::Frame;
using NetTest::FrameServer;
using Tovela::RvNetworkBase;
using Tovela::SOCKSTAT;

namespace {

using Event = std::tuple<std::string, int, std::string>;
using Packet = std::pair<int, Bytes>;

// Exposes the receive queue so a test can see how much waits for the main thread.
class TestNetwork : public Tovela::RvTcpNetwork {
public:
    using RvTcpNetwork::RvTcpNetwork;
    // The flood test reads this while a connection is still open, so the number is a snapshot.
    size_t QueuedReceiveBytes() { return mReceiveMsgQueue.QueuedBytes(); }
};

// Turns the callbacks into two lists that a test can compare. The callbacks capture this, so an
// instance has to stay where it was built and must not be copied or moved.
struct Client {
    explicit Client(int receiveBuffer = 1024) : net(4096, receiveBuffer) {
        // A connect thread that a loaded machine schedules late must not look like a server
        // that is down: only the test of the time-out itself keeps the real wait.
        net.mConnectWaitMs = 20000;
        net.OnConnect = [this](RvNetworkBase* sender, int result, const std::string& msg) {
            EXPECT_EQ(sender, &net);
            events.emplace_back("connect", result, msg);
        };
        net.OnClosed = [this](RvNetworkBase*, int result, const std::string& msg) { events.emplace_back("closed", result, msg); };
        net.ReceivePkgHandle = [this](int code, const Bytes& body) { packets.emplace_back(code, body); };
    }

    // Runs main-loop frames until `done` or a generous deadline; false when the deadline won.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The frame cap is a second stop: 100000 sleeps of at least 1 ms take 100 s or more,
        // longer than the 10 s default and the 60 s of the flood test, so the deadline normally
        // ends the loop first.
        for (int frame = 0; frame < 100000; ++frame) {
            // The update comes before the check, so done sees what this frame delivered. The check
            // comes before the deadline, so a success in a late frame still counts.
            net.UpdateNetwork();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // A few frames for things that must not happen; proves nothing by waiting longer.
    void PumpFrames(int frames) {
        for (int i = 0; i < frames; ++i) {
            net.UpdateNetwork();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    bool WaitEvents(size_t count) {
        // At least count, not exactly: one update may deliver several events, and the tests then
        // check them by index.
        return PumpUntil([&] { return events.size() >= count; });
    }
    bool Connect(FrameServer& server) {
        net.SetHostPort("127.0.0.1", server.Port());
        // A client may already hold events from earlier steps, so the wait is relative to the
        // count taken before Connect. The last event must then be the successful connect, which
        // makes any failure return false.
        size_t before = events.size();
        net.Connect();
        return server.Accept() && WaitEvents(before + 1) && events.back() == Event{"connect", 0, "Connect successfully"};
    }

    TestNetwork net;
    std::vector<Event> events;
    std::vector<Packet> packets;
};

// A connection to a server listening with a backlog of 0: it takes the one queued place, so the
// next connect waits until the server accepts this one. -1 when it did not connect.
int FillBacklog(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    // The kernel completes this handshake by itself, so connect returns before the server accepts.
    // The caller owns the returned descriptor and has to close it.
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// Runs the framing on bytes already in the receive buffer, as the receive thread does after a
// read, and delivers what it queued.
struct Framing {
    explicit Framing(int size = 64) : client(size), buffer(size, true, true) {}
    void Feed(const Bytes& bytes) {
        // Appends behind the bytes left over from the previous feed. The buffer does not grow, so
        // leftovers and new bytes together must fit into size.
        buffer.CopyFrom(bytes, 0, length, static_cast<int>(bytes.size()));
        length += static_cast<int>(bytes.size());
        // DoReceive lowers length to the number of bytes it could not use yet and leaves those at
        // the front of the buffer, which is where the next feed appends.
        client.net.DoReceive(buffer, length);
        client.net.UpdateNetwork();
    }
    Bytes Remaining() const { return Bytes(buffer.GetBuffer().begin(), buffer.GetBuffer().begin() + length); }

    Client client;
    Tovela::StreamBuffer buffer;
    int length = 0;
};

}  // namespace

TEST(RvTcpNetwork, CutsFramesOutOfTheReceiveBuffer) {
    // The length includes the two code bytes, so len 1 gives a body size of 1 - 2 = -1, which is
    // refused with the size message. The code and length in the line come from the frame's header.
    const std::string lenOneError = "Tcp receive package catch-> err111  : op=5|len=1 |6  error = expectedSize must > 0!";
    struct Case {
        const char* name;
        Bytes input;
        std::vector<Packet> packets;
        Bytes remaining;
        // Part of the single error line expected; an empty string means that no error may be
        // logged.
        std::string errorLine;
    };
    // The bytes 0, 0, 0, 5, 0, 0x0A, 1, 2, 3 read as length 5, code 10 and a body of 5 - 2 = 3
    // bytes. Code 0x8001 is 32769, which as a signed 16-bit number is 32769 - 65536 = -32767. For
    // the bad lengths only the six header bytes are dropped, so the frame right behind them is
    // still found. Length 0x7FFFFFFF is the largest 32-bit int, so adding a header size to it in
    // that type would overflow; the bytes must simply stay where they are.
    const Case cases[] = {
        {"one frame", {0, 0, 0, 5, 0, 0x0A, 1, 2, 3}, {{10, {1, 2, 3}}}, {}, ""},
        {"two frames in order", Concat({Frame(1, {7}), Frame(2, {8, 9})}), {{1, {7}}, {2, {8, 9}}}, {}, ""},
        {"len 2 gives an empty body", Frame(3, {}), {{3, {}}}, {}, ""},
        {"codes from 0x8000 are negative", Frame(0x8001, {1}), {{-32767, {1}}}, {}, ""},
        {"incomplete body waits", {0, 0, 0, 5, 0, 0x0A, 1}, {}, {0, 0, 0, 5, 0, 0x0A, 1}, ""},
        {"partial header moves to the front", Concat({Frame(4, {}), {0, 0, 0}}), {{4, {}}}, {0, 0, 0}, ""},
        {"len 1 is logged and skipped", Concat({{0, 0, 0, 1, 0, 5}, Frame(7, {0xAA})}), {{7, {0xAA}}}, {}, lenOneError},
        {"negative len is skipped", Concat({{0xFF, 0xFF, 0xFF, 0xFE, 0, 5}, Frame(6, {})}), {{6, {}}}, {}, "op=5|len=-2"},
        {"most negative len is skipped", Concat({{0x80, 0, 0, 0, 0, 4}, Frame(8, {1})}), {{8, {1}}}, {}, "op=4|len=-2147483648 |6  error = expectedSize must > 0!"},
        {"huge len never completes", {0x7F, 0xFF, 0xFF, 0xFF, 0, 1, 2}, {}, {0x7F, 0xFF, 0xFF, 0xFF, 0, 1, 2}, ""},
    };
    for (const auto& c : cases) {
        // A new capture and a new client for each case keep leftover bytes and logged errors from
        // leaking into the next one.
        Engine::Log::Capture log;
        Framing f;
        f.Feed(c.input);
        EXPECT_EQ(f.client.packets, c.packets) << c.name;
        EXPECT_EQ(f.Remaining(), c.remaining) << c.name;
        auto errors = log->Texts(Engine::LogLevel::Error);
        if (c.errorLine.empty()) {
            EXPECT_TRUE(errors.empty()) << c.name;
        } else {
            // Has to be an ASSERT because errors[0] is read next; a wrong count ends the whole
            // test, including the cases that follow.
            ASSERT_EQ(errors.size(), 1u) << c.name;
            EXPECT_NE(errors[0].find(c.errorLine), std::string::npos) << c.name << ": " << errors[0];
        }
    }
}

TEST(RvTcpNetwork, DeliversASplitFrameOnceAfterItsLastPart) {
    Framing f;
    Bytes frame = Frame(9, {1, 2, 3, 4, 5});
    // The frame has 4 + 2 + 5 = 11 bytes, so cuts 1 to 10 split it inside the length, inside the
    // code and inside the body, as well as at the borders between them.
    for (size_t cut = 1; cut < frame.size(); ++cut) {
        Framing split;
        split.Feed(Bytes(frame.begin(), frame.begin() + static_cast<long>(cut)));
        EXPECT_TRUE(split.client.packets.empty()) << cut;
        split.Feed(Bytes(frame.begin() + static_cast<long>(cut), frame.end()));
        EXPECT_EQ(split.client.packets, (std::vector<Packet>{{9, {1, 2, 3, 4, 5}}})) << cut;
        // Zero means the frame was consumed whole, with no stray byte left to be taken for the
        // next header.
        EXPECT_EQ(split.length, 0) << cut;
    }
}

TEST(RvTcpNetwork, HandlerErrorsAreLoggedAndTheRestOfTheBatchIsDelivered) {
    Engine::Log::Capture log;
    // The pool is shared by the whole process, so arrays left by another test would spoil the
    // count of 0 expected below.
    Tovela::StreamBufferPool::Clear();
    Framing f;
    std::vector<int> codes;
    f.client.net.ReceivePkgHandle = [&](int code, const Bytes&) {
        codes.push_back(code);
        if (code == 2) throw std::runtime_error("boom");
    };
    f.Feed(Concat({Frame(1, {1}), Frame(2, {2}), Frame(3, {3})}));
    EXPECT_EQ(codes, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(log->Count("Got the an exception :boom"), 1u);
    // Bodies live in the client's own blocks: receiving neither takes arrays from the pool nor
    // fills it.
    f.client.net.UpdateNetwork();
    // The extra update delivers nothing again: the batch has left the queue even though one of its
    // handler calls threw.
    EXPECT_EQ(codes.size(), 3u);
    EXPECT_EQ(Tovela::StreamBufferPool::bufferCount(), 0);

    // Event callbacks: each one that throws is logged, and the next event is still reported.
    int closedCalls = 0;
    f.client.net.OnClosed = [&](RvNetworkBase*, int, const std::string&) {
        ++closedCalls;
        throw std::runtime_error("bad callback");
    };
    // Without a connection each send leads to one closed event, so two sends give two callbacks
    // that both throw.
    f.client.net.SendMessage({1});
    f.client.net.SendMessage({2});
    f.client.net.UpdateNetwork();
    f.client.net.UpdateNetwork();
    EXPECT_EQ(closedCalls, 2);
    EXPECT_EQ(log->Count("Got the an exception :bad callback"), 2u);
    Tovela::StreamBufferPool::Clear();
}

TEST(RvTcpNetwork, ReceivesFramesOverTheSocketInOrder) {
    FrameServer server;
    Client c;
    ASSERT_TRUE(c.Connect(server));
    EXPECT_TRUE(c.net.IsConnect());

    Bytes first = Frame(0x8001, {1, 2, 3});
    // Only the four length bytes go out, so the client knows the size of the frame but has neither
    // code nor body and must not deliver yet.
    server.Send(Bytes(first.begin(), first.begin() + 4));
    c.PumpFrames(10);
    EXPECT_TRUE(c.packets.empty());
    // The rest of the first frame and two whole frames go out together, so one read may hold
    // several frames. The largest has 500 + 6 = 506 bytes and fits into the default receive buffer
    // of 1024.
    server.Send(Concat({Bytes(first.begin() + 4, first.end()), Frame(2, {}), Frame(3, Bytes(500, 0x5A))}));
    ASSERT_TRUE(c.PumpUntil([&] { return c.packets.size() == 3; }));
    EXPECT_EQ(c.packets[0], (Packet{-32767, {1, 2, 3}}));
    EXPECT_EQ(c.packets[1], (Packet{2, {}}));
    EXPECT_EQ(c.packets[2], (Packet{3, Bytes(500, 0x5A)}));
}

TEST(RvTcpNetwork, SendsTheCallersBytesUnchangedAndInOrder) {
    Engine::Log::Capture log;
    FrameServer server;
    Client c;
    ASSERT_TRUE(c.Connect(server));
    Bytes expected;
    for (int i = 0; i < 300; ++i) {
        // Lengths run from 0 to 36 and the fill byte is the message number modulo 256, so a lost,
        // doubled or swapped message shows up in the compared stream. An empty message adds no
        // bytes to it.
        Bytes msg(static_cast<size_t>(i % 37), static_cast<uint8_t>(i));
        expected.insert(expected.end(), msg.begin(), msg.end());
        c.net.SendMessage(msg);
    }
    Bytes big(1 << 20);
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 7);
    c.net.SendMessage(big);
    expected.insert(expected.end(), big.begin(), big.end());

    // The server reads everything before the client is pumped again, so sending must not depend on
    // the main loop.
    EXPECT_EQ(server.Read(expected.size()), expected);
    // The 300 small messages plus the big one; the empty ones are logged too.
    EXPECT_EQ(log->Count("RvTcpNetwork send msg"), 301u);
    c.PumpFrames(3);
    EXPECT_EQ(c.events.size(), 1u);  // only the connect
}

TEST(RvTcpNetwork, ReportsClosesAndMisuseWithTheirCodes) {
    Client c;
    // Nothing to close: nothing reported.
    c.net.Close("never connected");
    c.PumpFrames(3);
    EXPECT_TRUE(c.events.empty());

    // Sending without a connection is not an exception for the caller; it is reported later as a
    // closed event with -1.
    c.net.SendMessage({1, 2});
    ASSERT_TRUE(c.WaitEvents(1));
    EXPECT_EQ(c.events[0], (Event{"closed", -1, "net disconnect"}));

    FrameServer server;
    ASSERT_TRUE(c.Connect(server));
    c.net.Close("bye");
    // Close drops the socket and the state before it returns; only the closed event waits for an
    // update.
    EXPECT_EQ(c.net.ClientSocket(), -1);
    EXPECT_FALSE(c.net.IsConnect());
    // The three events are the failed send, the connect and this close, which carries the caller's
    // own text.
    ASSERT_TRUE(c.WaitEvents(3));
    EXPECT_EQ(c.events[2], (Event{"closed", -5, "bye"}));
    EXPECT_TRUE(server.SeesEnd());

    // The connection has already been reported as closed, so a second Close adds no event.
    c.net.Close("again");
    c.PumpFrames(3);
    EXPECT_EQ(c.events.size(), 3u);
}

TEST(RvTcpNetwork, ReconnectClosesTheOldConnectionFirst) {
    FrameServer server;
    Client c;
    ASSERT_TRUE(c.Connect(server));
    // Connecting again without a Close in between makes the client close the old connection
    // itself, reported as -5 with the text Connect.
    ASSERT_TRUE(c.Connect(server));
    EXPECT_EQ(c.events, (std::vector<Event>{{"connect", 0, "Connect successfully"},
                                            {"closed", -5, "Connect"},
                                            {"connect", 0, "Connect successfully"}}));
    EXPECT_EQ(server.Accepted(), 2);
    server.Send(Frame(11, {4}));
    ASSERT_TRUE(c.PumpUntil([&] { return !c.packets.empty(); }));
    EXPECT_EQ(c.packets[0], (Packet{11, {4}}));

    // A callback may close or reconnect the client while its workers are reporting.
    c.net.OnConnect = [&](RvNetworkBase* sender, int, const std::string&) { sender->Close("from callback"); };
    // The OnConnect set above records nothing, so the Connect helper cannot be used here; the wait
    // looks for the text of the closed event instead.
    c.net.Connect();
    ASSERT_TRUE(server.Accept());
    ASSERT_TRUE(c.PumpUntil([&] { return std::get<2>(c.events.back()) == "from callback"; }));
    EXPECT_EQ(c.net.ClientSocket(), -1);
}

TEST(RvTcpNetwork, ConnectFailuresReportServerDownOrMinus4) {
    // Binding with port 0 lets the kernel choose a free port, and getsockname reads the choice
    // back. Once the probe is closed, a connect to that port is refused.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    int freePort = ntohs(a.sin_port);
    ::close(probe);  // nothing listens there now

    Client c;
    c.net.SetHostPort("127.0.0.1", freePort);
    c.net.Connect();
    ASSERT_TRUE(c.WaitEvents(1));
    // The system's message follows the fixed text here. A connect that merely takes too long
    // reports the fixed text alone, as the slow connect test shows.
    EXPECT_EQ(c.events[0], (Event{"closed", -3, "服务器没有开启Connection refused"}));
    EXPECT_FALSE(c.net.IsConnect());

    // 70000 is above 65535, the highest TCP port, so the connect fails on its arguments and gives
    // -4 instead of the -3 of an unreachable server.
    c.net.SetHostPort("127.0.0.1", 70000);
    c.net.Connect();
    ASSERT_TRUE(c.PumpUntil([&] { return std::get<1>(c.events.back()) == -4; }));
    EXPECT_NE(std::get<2>(c.events.back()).find("port"), std::string::npos);
}

TEST(RvTcpNetwork, SlowConnectReportsMinus3AndThenSucceeds) {
    // With a backlog of 0 the kernel queues one connection; ours is held back (its handshake is
    // retried about a second later) until the filler has been accepted.
    FrameServer server(0);
    int filler = FillBacklog(server.Port());
    ASSERT_GE(filler, 0);

    Client c;
    // Client raises the wait to 20 seconds; here the usual wait has to run out while the handshake
    // is still held back.
    c.net.mConnectWaitMs = Tovela::RvTcpNetwork::kConnectWaitMs;
    c.net.SetHostPort("127.0.0.1", server.Port());
    c.net.Connect();
    // Running out of time is only reported. The attempt goes on in the background, which is why a
    // connect event can still follow for the same call.
    ASSERT_TRUE(c.WaitEvents(1));
    EXPECT_EQ(c.events[0], (Event{"closed", -3, "服务器没有开启"}));
    EXPECT_FALSE(c.net.IsConnect());

    ASSERT_TRUE(server.Accept());  // the filler; frees the queue
    ASSERT_TRUE(c.WaitEvents(2));
    EXPECT_EQ(c.events[1], (Event{"connect", 0, "Connect successfully"}));
    // The filler was first in the queue, so this second accept takes the client's own connection,
    // the one Send has to write to.
    ASSERT_TRUE(server.Accept());
    server.Send(Frame(5, {5}));
    ASSERT_TRUE(c.PumpUntil([&] { return !c.packets.empty(); }));
    ::close(filler);
}

TEST(RvTcpNetwork, CloseDuringAPendingConnectEndsIt) {
    FrameServer server(0);
    int filler = FillBacklog(server.Port());
    ASSERT_GE(filler, 0);

    Engine::Log::Capture log;
    Client c;
    c.net.mConnectWaitMs = Tovela::RvTcpNetwork::kConnectWaitMs;
    c.net.SetHostPort("127.0.0.1", server.Port());
    c.net.Connect();
    // No update runs between Connect and Close, and the full backlog keeps the handshake from
    // finishing, so Close meets an attempt that is still under way.
    c.net.Close("give up");
    // Two events are awaited but only the second is checked, which is the one from Close itself.
    ASSERT_TRUE(c.WaitEvents(2));
    EXPECT_EQ(c.events[1], (Event{"closed", -5, "give up"}));
    EXPECT_TRUE(log->Contains("Cannot access a disposed object: the connect was cancelled by Close"));
    ::close(filler);
}

TEST(RvTcpNetwork, HostileServerEndsTheConnectionWithMinus4) {
    {
        // A frame longer than the receive buffer.
        FrameServer server;
        // The frame below takes 6 + 100 = 106 bytes and can never be complete in a buffer of 32,
        // so waiting for more data would hang the connection for good.
        Client c(32);
        ASSERT_TRUE(c.Connect(server));
        server.Send(Frame(1, Bytes(100, 1)));
        ASSERT_TRUE(c.WaitEvents(2));
        EXPECT_EQ(c.events[1], (Event{"closed", -4, "Receive from sever no enough buff size:32"}));
        EXPECT_FALSE(c.net.IsConnect());
        EXPECT_TRUE(server.SeesEnd());
        EXPECT_TRUE(c.packets.empty());
    }
    {
        // A reset in the middle of a frame.
        FrameServer server;
        Client c;
        ASSERT_TRUE(c.Connect(server));
        Bytes frame = Frame(1, Bytes(50, 1));
        // 20 of the frame's 56 bytes: the header is complete and the body is not, so no packet may
        // come out of it.
        server.Send(Bytes(frame.begin(), frame.begin() + 20));
        server.ResetClient();
        ASSERT_TRUE(c.WaitEvents(2));
        EXPECT_EQ(c.events[1], (Event{"closed", -4, "Connection reset by peer"}));
        EXPECT_TRUE(c.packets.empty());
    }
    {
        // An orderly hang-up is not reported; the state just drops.
        FrameServer server;
        Client c;
        ASSERT_TRUE(c.Connect(server));
        server.CloseClient();
        ASSERT_TRUE(c.PumpUntil([&] { return !c.net.IsConnect(); }));
        c.PumpFrames(3);
        EXPECT_EQ(c.events.size(), 1u);
    }
}

TEST(RvTcpNetwork, FloodIsHeldBackInsteadOfQueuedWithoutBound) {
    constexpr size_t kCap = 64 * 1024;
    FrameServer server;
    Client c(4096);
    c.net.mMaxQueuedReceiveBytes = kCap;
    ASSERT_TRUE(c.Connect(server));

    Bytes chunk;
    // Each frame has 4 + 2 + 250 = 256 bytes, and 256 of them make a chunk of 64 KiB, as much as
    // the cap itself.
    for (int i = 0; i < 256; ++i) chunk = Concat({chunk, Frame(static_cast<uint16_t>(i), Bytes(250, static_cast<uint8_t>(i)))});
    const size_t limit = 512u << 20;
    // Nobody runs the main loop: the client must stop reading and the server's writes stall.
    size_t sent = server.SendWhileAccepted(chunk, limit, 500);
    EXPECT_LT(sent, limit);
    // The extra 4096 bytes are one full receive buffer, which a read begun just below the cap may
    // still add.
    EXPECT_LE(c.net.QueuedReceiveBytes(), kCap + 4096);

    // Nothing was lost while held back (a frame cut by the last write stays incomplete).
    size_t frames = sent / 256;
    size_t received = 0;
    c.net.ReceivePkgHandle = [&](int, const Bytes& body) {
        EXPECT_EQ(body.size(), 250u);
        ++received;
    };
    // The backlog also includes what the sockets had buffered, so this wait gets a minute instead
    // of the usual ten seconds. Equality also catches a frame delivered twice within the same
    // update.
    EXPECT_TRUE(c.PumpUntil([&] { return received == frames; }, 60000));
    c.net.Close("done");  // returns: no worker is left waiting
}

TEST(RvTcpNetwork, LostReachabilityAndDisposeClose) {
    FrameServer server;
    {
        Client c;
        ASSERT_TRUE(c.Connect(server));
        c.net.UpdateNetState();
        EXPECT_TRUE(c.net.IsConnect());
        // Reachability is only looked at inside UpdateNetState, so that call has to come before
        // the setting is restored. The setting is changed through a static call and would
        // otherwise outlast this client.
        Engine::Application::SetInternetReachability(Engine::NetworkReachability::NotReachable);
        c.net.UpdateNetState();
        Engine::Application::SetInternetReachability(Engine::NetworkReachability::ReachableViaLocalAreaNetwork);
        ASSERT_TRUE(c.WaitEvents(2));
        EXPECT_EQ(c.events[1], (Event{"closed", -5, "Application.internetReachability"}));
    }
    {
        Client c;
        ASSERT_TRUE(c.Connect(server));
        c.net.Dispose();
        EXPECT_TRUE(server.SeesEnd());
        c.PumpFrames(3);
        // Still only the connect: Dispose ends the connection without a closed event, unlike
        // Close.
        EXPECT_EQ(c.events.size(), 1u);
        // A disposed client stays ended.
        c.net.OnClosed = [&](RvNetworkBase*, int result, const std::string&) { c.events.emplace_back("closed", result, ""); };
        c.net.Connect();
        ASSERT_TRUE(c.WaitEvents(2));
        EXPECT_EQ(std::get<1>(c.events[1]), -3);
    }
}

TEST(RvTcpNetwork, AFailedSendClosesWithTheSystemsMessageOrMinus1WhenClosedMidSend) {
    {
        // The connection can no longer carry data: -2 with what the system said.
        FrameServer server;
        Client c;
        ASSERT_TRUE(c.Connect(server));
        // With the write side shut down the next write fails with EPIPE, whose text is Broken
        // pipe, although the server is still there.
        ASSERT_EQ(::shutdown(c.net.ClientSocket(), SHUT_WR), 0);
        c.net.SendMessage({1, 2, 3});
        ASSERT_TRUE(c.WaitEvents(2));
        EXPECT_EQ(c.events[1], (Event{"closed", -2, "Broken pipe"}));
        EXPECT_FALSE(c.net.IsConnect());
    }
    {
        // Closed while a send is blocked on a server that does not read: -1, then the close.
        FrameServer server;
        Client c;
        ASSERT_TRUE(c.Connect(server));
        c.net.SendMessage(Bytes(32u << 20, 0x42));
        // Fetched before Close, because ClientSocket returns -1 afterwards.
        const int fd = c.net.ClientSocket();
        bool full = false;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!full && std::chrono::steady_clock::now() < deadline) {
            pollfd p{fd, POLLOUT, 0};
            // With a time-out of 0, poll returns 0 when the socket is not writable at that moment,
            // which means its send buffer is full and the 32 MiB message is stuck part way.
            full = ::poll(&p, 1, 0) == 0;
            if (!full) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(full) << "the send never filled the socket";
        c.net.Close("stop");
        ASSERT_TRUE(c.WaitEvents(3));
        // The interrupted send has to be reported before the close that interrupted it.
        EXPECT_EQ(c.events[1], (Event{"closed", -1, "Cannot access a disposed object: the socket was closed while sending"}));
        EXPECT_EQ(c.events[2], (Event{"closed", -5, "stop"}));
    }
}
