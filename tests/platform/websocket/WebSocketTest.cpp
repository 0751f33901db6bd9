/*
 * Runs WebSocket clients against a local server process and checks the notifications they deliver,
 * their order, and the close code and reason. Client turns each notification into a log line while
 * PumpUntil calls DispatchEvents, so a test starts some work, pumps until a condition holds, then
 * compares the log. Text messages double as commands that tell the server to echo, close, drop,
 * flood or stall. Connecting is asynchronous, so a test either queues messages at once or first
 * waits for the "open" line.
 */
#include "platform/websocket/WebSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/websocket/TestCertificate.h"
#include "platform/websocket/WsServer.h"

using Engine::WebSocket;
using Engine::WebSocketOptions;
using Engine::WebSocketState;
using Bytes = std::vector<uint8_t>;

namespace {

// Records every notification of one client as a line, in order.
struct Client {
    // The handlers capture this, so a Client has to stay where it was built: a copy would share
    // the socket, whose handlers would still write to the first object's vectors.
    explicit Client(const std::string& url, WebSocketOptions options = {}) : ws(WebSocket::Create(url, options)) {
        ws->OnOpen.Add([this] { log.push_back("open"); });
        ws->OnMessage.Add([this](bool binary, const Bytes& data) {
            messages.push_back(data);
            // Building the string from iterators keeps zero bytes: the payload 0, 0, 0, 4 gives an
            // 11-character line, "binary:" and four bytes.
            log.push_back(std::string(binary ? "binary:" : "text:") + std::string(data.begin(), data.end()));
        });
        ws->OnClose.Add([this](uint16_t code, const std::string& reason) {
            log.push_back("close:" + std::to_string(code) + ":" + reason);
        });
        ws->OnError.Add([this](const std::string& message) {
            errors.push_back(message);
            log.push_back("error");
        });
    }

    // Dispatches before testing the condition, so even a condition that already holds gets one
    // round. Each round sleeps at least 1 ms, so 100000 rounds take at least 100 s and the
    // deadline ends the wait first for the timeouts used here. A condition that is never true
    // turns this into a fixed period of pumping.
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (int frame = 0; frame < 100000; ++frame) {
            ws->DispatchEvents();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Matches a whole line anywhere in the log, so a line that arrived during an earlier wait
    // counts too.
    bool Saw(const std::string& line) {
        return PumpUntil([&] { return std::find(log.begin(), log.end(), line) != log.end(); });
    }
    // Looks at the last line alone: an error has to come before its close, and a notification
    // logged after the close would make this time out.
    bool Closed() {
        return PumpUntil([&] { return !log.empty() && log.back().rfind("close:", 0) == 0; });
    }

    std::shared_ptr<WebSocket> ws;
    std::vector<std::string> log;
    // Error texts are kept apart from the log, so that comparing logs does not depend on their
    // wording.
    std::vector<std::string> errors;
    std::vector<Bytes> messages;
};

}  // namespace

TEST(WebSocket, ExchangesBinaryAndTextAndClosesWithCodeAndReason) {
    WsTest::WsServer server;
    Client c(server.Url("127.0.0.1", "/game?room=1"));
    EXPECT_EQ(c.ws->GetState(), WebSocketState::Connecting);
    c.ws->ConnectAsync();
    // Sent while connecting: kept and sent once open.
    c.ws->Send({0, 0, 0, 4, 0, 7, 0xAA, 0xBB});
    c.ws->SendText("echo-text:hello");
    ASSERT_TRUE(c.Saw("text:hello"));
    EXPECT_EQ(c.ws->GetState(), WebSocketState::Open);
    // An empty message is still a message: its echo is the bare prefix, which the earlier
    // eight-byte line does not equal.
    c.ws->Send({});
    ASSERT_TRUE(c.Saw("binary:"));
    c.ws->CloseAsync(4001, "bye now");
    ASSERT_TRUE(c.Closed());
    // The length 8 is needed because the payload starts with a zero byte, where a plain C string
    // would end.
    EXPECT_EQ(c.log, (std::vector<std::string>{"open", "binary:" + std::string("\0\0\0\4\0\7\xAA\xBB", 8), "text:hello", "binary:",
                                              "close:4001:bye now"}));
    EXPECT_EQ(c.ws->GetState(), WebSocketState::Closed);
    // Once closed, sending and closing again do nothing.
    c.ws->Send({1});
    c.ws->CloseAsync();
    c.PumpUntil([] { return false; }, 50);
    EXPECT_EQ(c.log.size(), 5u);
}

TEST(WebSocket, ReportsHowTheServerEndedTheConnection) {
    WsTest::WsServer server;
    struct Case {
        std::string command;
        std::vector<std::string> ending;
    };
    // "drop" ends the connection without a close handshake, so the client itself reports 1006, a
    // code that is never sent in a close frame, and puts an error before it.
    const Case cases[] = {
        {"close:4002:server says", {"close:4002:server says"}},
        {"close:1000:", {"close:1000:"}},
        {"drop", {"error", "close:1006:"}},
    };
    for (const auto& k : cases) {
        Client c(server.Url());
        c.ws->ConnectAsync();
        ASSERT_TRUE(c.Saw("open")) << k.command;
        c.ws->SendText(k.command);
        ASSERT_TRUE(c.Closed()) << k.command;
        // Skips the "open" line and compares all the rest, so an error line before an orderly
        // close would fail the case.
        std::vector<std::string> ending(c.log.begin() + 1, c.log.end());
        EXPECT_EQ(ending, k.ending) << k.command;
        EXPECT_EQ(c.ws->GetState(), WebSocketState::Closed);
    }
}

TEST(WebSocket, FailsAMessageLargerThanTheLimitWith1009) {
    WsTest::WsServer server;
    WebSocketOptions options;
    // The limit is inclusive: 1000 bytes are delivered and 1001 end the connection.
    options.maxMessageSize = 1000;
    Client c(server.Url(), options);
    c.ws->ConnectAsync();
    c.ws->SendText("big:1000");
    c.ws->SendText("big:1001");
    ASSERT_TRUE(c.Closed());
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].size(), 1000u);
    EXPECT_EQ(std::vector<std::string>(c.log.end() - 2, c.log.end()), (std::vector<std::string>{"error", "close:1009:"}));
}

TEST(WebSocket, ConnectFailuresReportAnErrorAndAnAbnormalClose) {
    // The address keeps port 0, so the system picks a free port, which getsockname reads back.
    // Once the probe is closed nobody listens there, and a connect is refused.
    int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&a), &len);
    std::string freePort = std::to_string(ntohs(a.sin_port));
    ::close(probe);

    // In turn: no listener, a scheme that is not WebSocket, no host, a port above 65535, and a
    // port with bytes that are not digits.
    for (std::string url : {"ws://127.0.0.1:" + freePort + "/", std::string("http://127.0.0.1/"), std::string("ws://:80/"),
                            std::string("ws://127.0.0.1:99999/"), std::string("ws://127.0.0.1:8\xB9\xE0/")}) {
        Client c(url);
        c.ws->ConnectAsync();
        ASSERT_TRUE(c.Closed()) << url;
        EXPECT_EQ(c.log, (std::vector<std::string>{"error", "close:1006:"})) << url;
        EXPECT_FALSE(c.errors[0].empty());
    }
}

TEST(WebSocket, CloseBeforeOpenAbandonsTheConnect) {
    WsTest::WsServer server;
    Client c(server.Url());
    c.ws->ConnectAsync();
    c.ws->CloseAsync(1000, "changed my mind");
    ASSERT_TRUE(c.Closed());
    c.PumpUntil([] { return false; }, 50);
    // No "open" and no error: the close carries the caller's own code and reason instead of 1006.
    EXPECT_EQ(c.log, (std::vector<std::string>{"close:1000:changed my mind"}));

    Client never(server.Url());
    never.ws->CloseAsync();
    ASSERT_TRUE(never.Closed());
}

TEST(WebSocket, VerifiesTheServerCertificateAndName) {
    WsTest::TestCertificate cert("DNS:localhost");
    WsTest::WsServer server(cert.cert, cert.key);
    WebSocketOptions trusted;
    // The certificate is self-signed, so it serves as its own authority.
    trusted.caFile = cert.cert;

    Client ok(server.Url("localhost"), trusted);
    ok.ws->ConnectAsync();
    ok.ws->Send({1, 2, 3});
    ASSERT_TRUE(ok.PumpUntil([&] { return !ok.messages.empty(); }));
    EXPECT_EQ(ok.messages[0], (Bytes{1, 2, 3}));
    ok.ws->CloseAsync();
    ASSERT_TRUE(ok.Closed());

    struct Case {
        const char* name;
        std::string url;
        WebSocketOptions options;
    };
    // The first case has no caFile to vouch for the certificate. The second trusts it, but
    // connects by an address while the certificate names only localhost.
    const Case cases[] = {
        {"untrusted certificate", server.Url("localhost"), {}},
        {"name not in the certificate", server.Url("127.0.0.1"), trusted},
    };
    for (const auto& k : cases) {
        Client c(k.url, k.options);
        c.ws->ConnectAsync();
        ASSERT_TRUE(c.Closed()) << k.name;
        EXPECT_EQ(c.log, (std::vector<std::string>{"error", "close:1006:"})) << k.name;
        // The log is the same as for a refused connection, so only the error text shows that
        // verification was the cause.
        EXPECT_NE(c.errors[0].find("certificate verify failed"), std::string::npos) << k.name << ": " << c.errors[0];
    }
}

TEST(WebSocket, FloodIsHeldBackUntilTheMainThreadCatchesUp) {
    constexpr size_t kCap = 64 * 1024;
    constexpr size_t kSize = 10000;
    constexpr int kCount = 2000;
    WsTest::WsServer server;
    WebSocketOptions options;
    options.maxQueuedBytes = kCap;
    Client c(server.Url(), options);
    c.ws->ConnectAsync();
    ASSERT_TRUE(c.Saw("open"));
    c.ws->SendText("flood:" + std::to_string(kCount) + ":" + std::to_string(kSize));

    // Without dispatching, the queue fills to the cap and stops there.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (c.ws->QueuedBytes() < kCap && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The cap may be passed by one message. Counting payload alone, six messages (60000) are below
    // 65536, so a seventh may still come in and make 70000.
    EXPECT_LE(c.ws->QueuedBytes(), kCap + kSize);

    ASSERT_TRUE(c.PumpUntil([&] { return c.messages.size() == kCount; }, 60000));
    // Samples messages 0, 397, up to 1985. Message 397 must be filled with 397 % 256 = 141, so a
    // lost or reordered message shows up.
    for (int i = 0; i < kCount; i += 397) EXPECT_EQ(c.messages[i], Bytes(kSize, uint8_t(i % 256))) << i;
}

TEST(WebSocket, ADroppedClientClosesInTheBackground) {
    WsTest::WsServer server;
    Client c(server.Url());
    c.ws->ConnectAsync();
    ASSERT_TRUE(c.Saw("open"));
    std::weak_ptr<WebSocket> weak = c.ws;
    c.ws.reset();
    // The test held the last reference, so background work must not keep the object alive;
    // DispatchAll then has to cope with its absence.
    EXPECT_TRUE(weak.expired());
    WebSocket::DispatchAll();

    // A client the server never answers still finishes: the close handshake has a limit. The
    // limit also bounds the opening handshake, so it leaves a loaded machine room to open.
    WebSocketOptions quick;
    quick.handshakeTimeoutSeconds = 3;
    Client stalled(server.Url(), quick);
    stalled.ws->ConnectAsync();
    ASSERT_TRUE(stalled.Saw("open"));
    stalled.ws->SendText("stall-close");
    // Closing only once the server has stopped reading: a close frame that reached it before
    // would be answered.
    ASSERT_TRUE(stalled.Saw("text:stalled"));
    stalled.ws->CloseAsync(1000, "");
    ASSERT_TRUE(stalled.Closed());
    EXPECT_EQ(stalled.log.back(), "close:1006:");
}
