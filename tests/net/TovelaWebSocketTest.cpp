/*
 * Tests the WebSocket component against a local server that obeys text commands, such as sending
 * given hex bytes, closing or dropping the connection. Nothing is delivered until Runtime::Step
 * runs, so the tests step frame by frame and compare the recorded packets and log lines. One
 * binary message carries one frame with the same layout as on TCP: length, code, body. The tests
 * also settle which ways of ending a connection reach the callbacks and which stay silent.
 */
#include "net/TovelaWebSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"
#include "platform/websocket/WsServer.h"

using Engine::Runtime;
using Engine::WebSocketState;
using Tovela::ByteArray;
using Tovela::TovelaWebSocket;

namespace {

using Packet = std::pair<int, ByteArray>;

class TovelaWebSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes before Instance, so the callbacks are attached to the component this
        // test will use. ws is valid only until the reset in TearDown.
        Runtime::Get().Reset();
        Runtime::Get().UseSteppedClock();
        ws = TovelaWebSocket::Instance();
        ws->ReceivePkgHandle = [this](int code, const ByteArray& body) { packets.emplace_back(code, body); };
        ws->OnConnect = [this] { log.push_back("connect"); };
        ws->OnClosed = [this](uint16_t code, const std::string& reason) { log.push_back("closed:" + std::to_string(code) + ":" + reason); };
        ws->OnError = [this](const std::string&) { log.push_back("error"); };
    }
    void TearDown() override {
        // Destroying the component with a live connection must leave nothing that calls it.
        Runtime::Get().Reset();
        // These steps give late notifications a chance to run while the fixture still exists, so a
        // callback left attached would show up here.
        for (int i = 0; i < 5; ++i) Runtime::Get().Step();
    }

    bool StepUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (int frame = 0; frame < 100000; ++frame) {
            Runtime::Get().Step();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            // The server answers in real time even though the runtime's clock is stepped, so the
            // loop has to give it time between frames.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    bool Saw(const std::string& line) {
        // Searches the whole log, so a line that is already there matches after a single step. To
        // wait for a second connect a test has to go by the size of the log.
        return StepUntil([&] { return std::find(log.begin(), log.end(), line) != log.end(); });
    }
    // Goes to the socket directly as text, while SendMessage sends binary, which the server
    // echoes. StartConnect must have been called, or there is no socket yet.
    void Command(const std::string& text) { ws->socket->SendText(text); }

    WsTest::WsServer server;
    TovelaWebSocket* ws = nullptr;
    std::vector<Packet> packets;
    std::vector<std::string> log;
};

}  // namespace

TEST_F(TovelaWebSocketTest, DeliversBinaryFramesAndDropsTextAndBrokenOnes) {
    EXPECT_FALSE(ws->IsConnect());
    ws->StartConnect(server.Url());
    EXPECT_EQ(ws->address, server.Url());
    EXPECT_TRUE(ws->IsConnect());  // connecting counts
    ASSERT_TRUE(Saw("connect"));
    // The length counts the two code bytes as in the TCP frames: 4 means two bytes of body, 2
    // means none. The frame with code 0x000A announces 5 - 2 = 3 body bytes but holds one, and
    // 0xFFFFFFFF is -1, which gives a body size of -3.
    Command("send-hex:00000004000" "7AABB,"  // code 7, body AA BB
            "000000020009,"                  // exactly the header: empty body
            "00000003800111FFFF,"            // code 0x8001, trailing bytes ignored
            "0000,"                          // shorter than a header
            "00000005000A01,"                // body shorter than announced
            "FFFFFFFF000B");                 // negative body length
    Command("echo-text:ignored");
    // Messages arrive in order, so once this one is delivered the bad ones before it have been
    // dealt with and the list is final.
    Command("send-hex:00000002007F");  // the end marker
    ASSERT_TRUE(StepUntil([&] { return !packets.empty() && packets.back().first == 0x7F; }));
    EXPECT_EQ(packets, (std::vector<Packet>{{7, {0xAA, 0xBB}}, {9, {}}, {-32767, {0x11}}, {0x7F, {}}}));
    // Broken frames are only dropped: they neither raise an error nor end the connection.
    EXPECT_EQ(log, (std::vector<std::string>{"connect"}));
}

TEST_F(TovelaWebSocketTest, SendsWhileConnectingOnceOpen) {
    ws->StartConnect(server.Url());
    ASSERT_EQ(ws->socket->GetState(), WebSocketState::Connecting);
    // The connection is not open yet, so the message has to be kept and sent later; the echo
    // proves that it went out. Length 3 is the code plus one body byte.
    ws->SendMessage({0, 0, 0, 3, 0, 5, 0x42});  // the server echoes binary messages
    ASSERT_TRUE(StepUntil([&] { return !packets.empty(); }));
    EXPECT_EQ(packets[0], (Packet{5, {0x42}}));
}

TEST_F(TovelaWebSocketTest, CloseConnectIsSilentAndTheSecondCallLogsFalse) {
    Engine::Log::Capture capture;
    ws->CloseConnect();  // no socket yet
    EXPECT_EQ(capture->Count("CloseConnect  false"), 1u);

    ws->StartConnect(server.Url());
    ASSERT_TRUE(Saw("connect"));
    ws->CloseConnect();
    ASSERT_TRUE(StepUntil([&] { return ws->socket->GetState() == WebSocketState::Closed; }));
    // The socket is already closed; these extra steps would bring out a closed callback that is
    // merely late.
    for (int i = 0; i < 5; ++i) Runtime::Get().Step();
    EXPECT_EQ(log, (std::vector<std::string>{"connect"}));
    EXPECT_FALSE(ws->IsConnect());
    ws->CloseConnect();
    EXPECT_EQ(capture->Count("CloseConnect  false"), 2u);
    ws->SendMessage({1});  // ignored once closed
}

TEST_F(TovelaWebSocketTest, ServerClosesAndErrorsReachTheCallbacks) {
    ws->StartConnect(server.Url());
    ASSERT_TRUE(Saw("connect"));
    Command("close:4003:gone");
    ASSERT_TRUE(Saw("closed:4003:gone"));

    ws->StartConnect(server.Url());
    // Waits for three lines, because the connect from the first connection would satisfy Saw at
    // once.
    ASSERT_TRUE(StepUntil([&] { return log.size() == 3; }));
    Command("drop");
    // 1006 is the WebSocket code for a connection that ended without a close frame, so the reason
    // is empty and an error comes first.
    ASSERT_TRUE(Saw("closed:1006:"));
    EXPECT_EQ(log, (std::vector<std::string>{"connect", "closed:4003:gone", "connect", "error", "closed:1006:"}));
}

TEST_F(TovelaWebSocketTest, ReconnectReplacesTheConnectionWithoutCallbacksForTheOld) {
    ws->StartConnect(server.Url());
    ASSERT_TRUE(Saw("connect"));
    // Keeps the old socket reachable after it has been replaced, so the test can see that it
    // really closes.
    auto old = ws->socket;
    ws->StartConnect(server.Url());
    EXPECT_NE(ws->socket, old);
    // Waiting for the old socket as well matters, as its closing is the moment when an unwanted
    // callback would come.
    ASSERT_TRUE(StepUntil([&] { return log.size() == 2 && old->GetState() == WebSocketState::Closed; }));
    for (int i = 0; i < 5; ++i) Runtime::Get().Step();
    EXPECT_EQ(log, (std::vector<std::string>{"connect", "connect"}));
}

TEST_F(TovelaWebSocketTest, IsConnectIsFalseWithoutNetworkWhateverTheSocket) {
    ws->StartConnect(server.Url());
    ASSERT_TRUE(Saw("connect"));
    EXPECT_TRUE(ws->IsConnect());
    Engine::Application::SetInternetReachability(Engine::NetworkReachability::NotReachable);
    EXPECT_FALSE(ws->IsConnect());
    Engine::Application::SetInternetReachability(Engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_TRUE(ws->IsConnect());
}

TEST_F(TovelaWebSocketTest, HandlerErrorIsLoggedAndTheOtherFramesAreDelivered) {
    Engine::Log::Capture capture;
    ws->StartConnect(server.Url());
    ASSERT_TRUE(Saw("connect"));
    int raised = 0;
    // A second listener counts the messages as they are raised, independently of the component,
    // which passes them on only in its tick.
    ws->socket->OnMessage.Add([&](bool, const std::vector<uint8_t>&) { ++raised; });
    int calls = 0;
    ws->ReceivePkgHandle = [&](int code, const ByteArray&) {
        ++calls;
        if (code == 2) throw std::runtime_error("boom");
    };
    Command("send-hex:000000020001,000000020002,000000020003");
    // Raise all three notifications before the component's tick runs once.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (raised < 3 && std::chrono::steady_clock::now() < deadline) {
        // Dispatching without stepping the runtime lets the messages pile up, so all three are
        // waiting when the component handles them and the throwing one has another behind it.
        Engine::WebSocket::DispatchAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(raised, 3);
    Runtime::Get().Step();
    Runtime::Get().Step();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(capture->Count("Got the an exception :boom"), 1u);
}

TEST_F(TovelaWebSocketTest, DisposeClosesWithTheCallbacksStillAttached) {
    ws->StartConnect(server.Url());
    ASSERT_TRUE(Saw("connect"));
    ws->Dispose();
    // Unlike CloseConnect, Dispose lets the closed callback through, here with 1000, the code for
    // a normal closure.
    ASSERT_TRUE(Saw("closed:1000:"));
}
