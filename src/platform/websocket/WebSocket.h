// The engine's WebSocket client: ws:// and wss:// (TLS with the peer's certificate and host name
// verified), binary and text messages, the close handshake with code and reason, and a limit on
// the size of one incoming message.
//
// Threads: the network work runs on one I/O thread shared by every client. Notifications are
// queued there and raised on the main thread from the engine's per-frame processing (the Pump
// phase of Runtime, or DispatchEvents for code that runs without the frame loop), so handlers
// never need a lock. Public operations are called from the main thread; they post their work and
// return at once.
//
// Notifications: OnOpen once the handshake is done; OnMessage for each complete message; OnClose
// exactly once per connection with the close code and reason (1006 and an empty reason when the
// connection ended without a close handshake); OnError before OnClose when something failed.
//
// Flow control: when raised-but-not-yet-dispatched messages exceed `maxQueuedBytes`, the client
// stops reading until the main thread catches up, so a flooding server is held back by TCP
// instead of growing memory.
//
// Not for: HTTP requests (platform/web), or compression extensions.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Event.h"

namespace Engine {

enum class WebSocketState { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

struct WebSocketOptions {
    // A larger incoming message fails the connection (close code 1009).
    size_t maxMessageSize = 16u << 20;
    // Received bytes waiting for the main thread before reading pauses.
    size_t maxQueuedBytes = 8u << 20;
    // PEM file of extra trusted certificates, beside the system's; for private servers and tests.
    std::string caFile;
    // Limits of the connect (name lookup and TCP), and of the opening and closing handshakes.
    double connectTimeoutSeconds = 10;
    double handshakeTimeoutSeconds = 10;
};

class WebSocket {
public:
    // Standard close codes used by the client itself.
    static constexpr uint16_t kNormalClosure = 1000;
    static constexpr uint16_t kAbnormalClosure = 1006;
    static constexpr uint16_t kMessageTooBig = 1009;

    static std::shared_ptr<WebSocket> Create(const std::string& url, WebSocketOptions options = {});
    // A client dropped while open is closed in the background; its notifications are discarded.
    ~WebSocket();

    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Starts the connection; a second call does nothing.
    void ConnectAsync();
    // Starts the close handshake. Before the connection is open it abandons the connect and
    // reports OnClose with the given code and reason. Does nothing once closing or closed.
    void CloseAsync(uint16_t code = kNormalClosure, const std::string& reason = "");
    // Messages sent while connecting are kept and sent once open; after a close they are dropped.
    void Send(const std::vector<uint8_t>& bytes);
    void SendText(const std::string& text);

    WebSocketState GetState() const { return state_->load(); }
    const std::string& Url() const { return url_; }

    Event<> OnOpen;
    Event<bool, const std::vector<uint8_t>&> OnMessage;  // (is binary, bytes)
    Event<uint16_t, const std::string&> OnClose;         // (code, reason)
    Event<const std::string&> OnError;                   // (message)

    // Bytes of received messages waiting for DispatchEvents.
    size_t QueuedBytes() const;

    // Raises the notifications queued so far. The frame loop does this for every client.
    void DispatchEvents();
    static void DispatchAll();

    struct Session;
    struct Inbox;

private:
    WebSocket(const std::string& url, const WebSocketOptions& options);

    std::string url_;
    WebSocketOptions options_;
    std::shared_ptr<std::atomic<WebSocketState>> state_;
    std::shared_ptr<Inbox> inbox_;
    std::shared_ptr<Session> session_;
    bool started_ = false;
};

}  // namespace Engine
