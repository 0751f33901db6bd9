// The only translation unit that includes Boost.Beast: it compiles slowly, so nothing else may.
#include "platform/websocket/WebSocket.h"

#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace Engine {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

// Runs WebSocket connections on a shared I/O thread and brings their results back to the main
// thread. The public methods post closures to that thread, where a session looks up the host,
// connects, does the TLS handshake for wss and the WebSocket handshake, then reads and writes.
// Whatever it has to report becomes a Notification in the inbox, and DispatchEvents empties the
// inbox and raises the events. A session shares just the mutex-guarded inbox and the atomic state
// with its client; its other members belong to the I/O thread and have no lock.
struct Notification {
    enum Kind { Open, Message, Close, Error };
    explicit Notification(Kind k, std::string t = {}) : kind(k), text(std::move(t)) {}
    Kind kind;
    bool binary = false;
    std::vector<uint8_t> data;
    uint16_t code = 0;
    // The close reason for Close, the message for Error; empty for the other kinds.
    std::string text;
};

}  // namespace

// What a session hands to the main thread. The session writes, DispatchEvents takes.
struct WebSocket::Inbox {
    std::mutex mutex;
    std::deque<Notification> items;
    // Sum of the `data` sizes of the Message items in `items`. Push adds to it and DispatchEvents
    // resets it together with the swap, so both change under one lock.
    size_t messageBytes = 0;
    // Set by the session when it stopped reading because of `messageBytes`.
    bool readPaused = false;
};

namespace {

// The one I/O thread of all clients. The context is never destroyed, so a client released
// during process exit can still post to it harmlessly; the thread itself is stopped and joined
// when static objects are torn down, before the libraries it uses go away.
class IoThread {
public:
    static asio::io_context& Context() {
        static IoThread thread;
        return *thread.context_;
    }

private:
    // The work guard keeps run() from returning while no client has anything pending; without it
    // the thread would end as soon as it ran idle.
    IoThread() : context_(new asio::io_context(1)), guard_(asio::make_work_guard(*context_)) {
        thread_ = std::thread([ctx = context_] {
            for (;;) {
                try {
                    // An exception from a handler leaves run() and lands in the catch below; the
                    // loop then calls run() again on the same context. A normal return means the
                    // context was stopped, so the thread ends.
                    ctx->run();
                    return;
                } catch (const std::exception&) {
                    // A handler never throws on purpose; keep serving the other clients.
                }
            }
        });
    }
    ~IoThread() {
        guard_.reset();
        // stop() makes run() return without draining the queue: handlers still waiting at this
        // point do not run.
        context_->stop();
        if (thread_.joinable()) thread_.join();
    }

    // Must stay declared before `guard_`, whose initializer reads it.
    asio::io_context* context_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

struct Registry {
    std::mutex mutex;
    // Weak references, so that being listed here does not keep a client alive. Create removes the
    // expired ones.
    std::vector<std::weak_ptr<WebSocket>> live;
    bool hooked = false;
};

Registry& Clients() {
    static Registry* registry = new Registry;  // outlives every frame hook call
    return *registry;
}

struct ParsedUrl {
    bool ok = false;
    bool secure = false;
    std::string host;        // without brackets, for the name lookup
    std::string hostHeader;  // as the Host header wants it
    std::string port;
    std::string target = "/";
    std::string error;
};

ParsedUrl ParseUrl(const std::string& url) {
    ParsedUrl u;
    auto scheme = url.find("://");
    if (scheme == std::string::npos) {
        u.error = "invalid WebSocket URL (no scheme): " + url;
        return u;
    }
    std::string s = url.substr(0, scheme);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (s == "wss") {
        u.secure = true;
    } else if (s != "ws") {
        u.error = "invalid WebSocket URL (scheme must be ws or wss): " + url;
        return u;
    }
    std::string rest = url.substr(scheme + 3);
    // The authority ends at the first of these characters, since a query or fragment may follow
    // the host directly. With none of them `slash` is npos, the whole rest is the authority and
    // the target stays "/".
    auto slash = rest.find_first_of("/?#");
    std::string authority = rest.substr(0, slash);
    if (slash != std::string::npos) {
        u.target = rest.substr(slash);
        if (u.target[0] != '/') u.target = "/" + u.target;
        // The fragment is never sent to a server. "#top" was turned into "/#top" above and is cut
        // back to "/" here.
        auto hash = u.target.find('#');
        if (hash != std::string::npos) u.target.resize(hash);
    }
    // User information is dropped, not sent. The last '@' counts, so "a@b@host" still leaves
    // "host".
    if (authority.find('@') != std::string::npos) authority = authority.substr(authority.rfind('@') + 1);
    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) {
            u.error = "invalid WebSocket URL (bad IPv6 address): " + url;
            return u;
        }
        // For "[::1]:9000" `close` is 4, so the host is the three characters "::1" and the port
        // text starts two places after the bracket.
        u.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size() && authority[close + 1] == ':') portText = authority.substr(close + 2);
    } else {
        auto colon = authority.rfind(':');
        u.host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    if (u.host.empty()) {
        u.error = "invalid WebSocket URL (no host): " + url;
        return u;
    }
    std::string defaultPort = u.secure ? "443" : "80";
    if (portText.empty()) portText = defaultPort;
    // Through unsigned char: a URL's bytes may be >= 0x80, and a negative char is outside the
    // classification functions' domain.
    auto digit = [](unsigned char c) { return std::isdigit(c) != 0; };
    // The order matters: at most five characters, all digits, means std::stoi gets at most 99999
    // and cannot throw. 70000 passes the first two tests and fails the last.
    if (portText.size() > 5 || !std::all_of(portText.begin(), portText.end(), digit) || std::stoi(portText) > 65535) {
        u.error = "invalid WebSocket URL (bad port): " + url;
        return u;
    }
    u.port = portText;
    // The lookup wants a bare IPv6 address, the Host header a bracketed one; a colon in the host
    // tells them apart from names. "::1" on port 9000 gives "[::1]:9000", and on the default port
    // just "[::1]".
    std::string bracketed = u.host.find(':') != std::string::npos ? "[" + u.host + "]" : u.host;
    u.hostHeader = portText == defaultPort ? bracketed : bracketed + ":" + portText;
    u.ok = true;
    return u;
}

// Converts fractional seconds to clock ticks, so that 0.25 is a quarter of a second and not cut to
// 0.
std::chrono::steady_clock::duration Seconds(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(s));
}

}  // namespace

// Runs on the I/O thread only, except for the members marked otherwise.
struct WebSocket::Session : std::enable_shared_from_this<WebSocket::Session> {
    Session(ParsedUrl url, WebSocketOptions options, std::shared_ptr<WebSocket::Inbox> inbox,
            std::shared_ptr<std::atomic<WebSocketState>> state)
        : url_(std::move(url)), options_(std::move(options)), inbox_(std::move(inbox)), state_(std::move(state)) {}
    virtual ~Session() = default;

    virtual void Start() = 0;
    virtual void Close(uint16_t code, std::string reason) = 0;
    virtual void Send(bool binary, std::vector<uint8_t> data) = 0;
    virtual void Resume() = 0;

protected:
    // Returns true when the reader should pause.
    bool Push(Notification n) {
        std::lock_guard lock(inbox_->mutex);
        bool message = n.kind == Notification::Message;
        if (message) inbox_->messageBytes += n.data.size();
        inbox_->items.push_back(std::move(n));
        // The test comes after the message is stored, so the queue can pass the limit by part of
        // one message. With a limit of 8 MiB and messages of 3 MiB, the sums are 3, 6 and 9: the
        // third is kept and pauses the reader. Open, Close and Error carry no weight and never
        // pause it.
        if (message && inbox_->messageBytes >= options_.maxQueuedBytes) {
            inbox_->readPaused = true;
            return true;
        }
        return false;
    }

    ParsedUrl url_;
    WebSocketOptions options_;
    std::shared_ptr<WebSocket::Inbox> inbox_;
    std::shared_ptr<std::atomic<WebSocketState>> state_;
};

namespace {

// One session, compiled once for plain TCP and once for TLS because the stream types differ. The
// chain is Start, OnResolve, OnConnect, Handshake, OnHandshake; after that a read loop and a write
// loop run side by side, and Finish ends it from any point.
template <bool Secure>
class SessionImpl final : public WebSocket::Session {
public:
    using Tcp = beast::tcp_stream;
    using Stream = std::conditional_t<Secure, websocket::stream<beast::ssl_stream<Tcp>>, websocket::stream<Tcp>>;

    using Session::Session;

    void Start() override {
        // A close posted before the start has already finished the session, and the connect must
        // not begin after it.
        if (finished_ || closeRequested_) return;
        // A URL that failed to parse is reported here and not in the constructor, so the caller
        // gets it as OnError and OnClose like any other failure.
        if (!url_.ok) return Fail(url_.error, WebSocket::kAbnormalClosure);
        if constexpr (Secure) {
            ssl_.emplace(asio::ssl::context::tls_client);
            beast::error_code ec;
            ssl_->set_default_verify_paths(ec);
            if (!options_.caFile.empty()) {
                ssl_->load_verify_file(options_.caFile, ec);
                if (ec) return Fail("cannot load trusted certificates " + options_.caFile + ": " + ec.message(), WebSocket::kAbnormalClosure);
            }
            ssl_->set_verify_mode(asio::ssl::verify_peer);
            ws_.emplace(IoThread::Context(), *ssl_);
        } else {
            ws_.emplace(IoThread::Context());
        }
        ws_->read_message_max(options_.maxMessageSize);
        // Each message goes out as a single frame instead of being split by the stream.
        ws_->auto_fragment(false);
        resolver_.emplace(IoThread::Context());
        beast::get_lowest_layer(*ws_).expires_after(Seconds(options_.connectTimeoutSeconds));
        resolver_->async_resolve(url_.host, url_.port, [self = Self()](beast::error_code ec, tcp::resolver::results_type results) {
            self->OnResolve(ec, std::move(results));
        });
    }

    void Close(uint16_t code, std::string reason) override {
        if (finished_ || closeRequested_) return;
        // From here on Send and further Close calls are ignored, while messages accepted earlier
        // stay in the outbox.
        closeRequested_ = true;
        closeCode_ = code;
        closeReason_ = std::move(reason);
        if (!open_) {
            // Nothing to shake hands with yet: abandon the connect.
            Finish(code, closeReason_);
            return;
        }
        state_->store(WebSocketState::Closing);
        // Starts the close at once if nothing is waiting. Otherwise the outbox is written first:
        // with two messages queued, both leave before the close frame does.
        FlushWrites();
    }

    void Send(bool binary, std::vector<uint8_t> data) override {
        if (finished_ || closeRequested_) return;
        outbox_.emplace_back(binary, std::move(data));
        // Before the handshake is done the message only waits in the outbox; OnHandshake flushes
        // it.
        if (open_) FlushWrites();
    }

    void Resume() override {
        // Cannot come too early: DispatchEvents may see `readPaused` before OnRead has set
        // `paused_`, but this call is posted to the same thread and runs only after OnRead has
        // returned.
        if (!paused_ || finished_) return;
        paused_ = false;
        Read();
    }

private:
    // Every pending operation captures this pointer, which keeps the session and its buffers alive
    // even after the WebSocket is gone.
    std::shared_ptr<SessionImpl> Self() { return std::static_pointer_cast<SessionImpl>(shared_from_this()); }

    void OnResolve(beast::error_code ec, tcp::resolver::results_type results) {
        // Cancelled operations still call their handlers, so each step checks whether the session
        // ended in the meantime.
        if (finished_) return;
        if (ec) return Fail("name lookup of " + url_.host + " failed: " + ec.message(), WebSocket::kAbnormalClosure);
        beast::get_lowest_layer(*ws_).async_connect(results, [self = Self()](beast::error_code e, const tcp::endpoint&) {
            self->OnConnect(e);
        });
    }

    void OnConnect(beast::error_code ec) {
        if (finished_) return;
        if (ec) return Fail("connect to " + url_.hostHeader + " failed: " + ec.message(), WebSocket::kAbnormalClosure);
        if constexpr (Secure) {
            auto& tls = ws_->next_layer();
            // The name goes into the first TLS message, so it has to be set before the handshake.
            // Servers with several host names choose their certificate by it.
            if (!SSL_set_tlsext_host_name(tls.native_handle(), url_.host.c_str()))
                return Fail("TLS: cannot set the server name", WebSocket::kAbnormalClosure);
            // verify_peer alone checks the certificate chain; this also ties the certificate to
            // the host that was asked for.
            tls.set_verify_callback(asio::ssl::host_name_verification(url_.host));
            beast::get_lowest_layer(*ws_).expires_after(Seconds(options_.handshakeTimeoutSeconds));
            tls.async_handshake(asio::ssl::stream_base::client, [self = Self()](beast::error_code e) {
                if (self->finished_) return;
                if (e) return self->Fail("TLS handshake failed: " + e.message(), WebSocket::kAbnormalClosure);
                self->Handshake();
            });
        } else {
            Handshake();
        }
    }

    void Handshake() {
        // The WebSocket stream keeps its own timeouts from here on. A deadline left on the TCP
        // layer would cut off a healthy connection later.
        beast::get_lowest_layer(*ws_).expires_never();
        websocket::stream_base::timeout timeout;
        timeout.handshake_timeout = Seconds(options_.handshakeTimeoutSeconds);
        // No idle limit and no pings: a connection on which neither side speaks stays open. The
        // handshake limit above covers the closing handshake too.
        timeout.idle_timeout = websocket::stream_base::none();
        timeout.keep_alive_pings = false;
        ws_->set_option(timeout);
        ws_->set_option(websocket::stream_base::decorator(
            [](websocket::request_type& req) { req.set(beast::http::field::user_agent, "Tovela"); }));
        ws_->async_handshake(url_.hostHeader, url_.target, [self = Self()](beast::error_code ec) { self->OnHandshake(ec); });
    }

    void OnHandshake(beast::error_code ec) {
        if (finished_) return;
        if (ec) return Fail("WebSocket handshake failed: " + ec.message(), WebSocket::kAbnormalClosure);
        open_ = true;
        state_->store(WebSocketState::Open);
        // Queued before the first read starts, so OnOpen comes ahead of every message.
        Push(Notification(Notification::Open));
        Read();
        FlushWrites();
    }

    void Read() {
        // The stream allows one read at a time; `reading_` enforces this when Resume and the read
        // loop both get here.
        if (paused_ || finished_ || reading_) return;
        reading_ = true;
        ws_->async_read(buffer_, [self = Self()](beast::error_code ec, size_t n) { self->OnRead(ec, n); });
    }

    void OnRead(beast::error_code ec, size_t) {
        reading_ = false;
        if (finished_) return;
        if (ec) {
            if (ec == websocket::error::closed) {
                // The server closed; Beast has answered its close frame. When we were closing,
                // the close operation reports.
                if (!closeStarted_) Finish(ws_->reason().code, std::string(ws_->reason().reason.data(), ws_->reason().reason.size()));
                return;
            }
            // Once our own close has started, its completion handler reports the end, so an error
            // here is not reported a second time.
            if (closeStarted_) return;
            uint16_t code = ec == websocket::error::message_too_big ? WebSocket::kMessageTooBig : WebSocket::kAbnormalClosure;
            return Fail(ec.message(), code);
        }
        auto data = buffer_.data();
        // A flat_buffer holds its content in one contiguous block, so a single pointer and size
        // cover the whole message.
        const auto* begin = static_cast<const uint8_t*>(data.data());
        Notification n(Notification::Message);
        n.binary = ws_->got_binary();
        n.data.assign(begin, begin + data.size());
        // async_read appends to the buffer; left in place, this message would come out again in
        // front of the next one.
        buffer_.consume(buffer_.size());
        if (Push(std::move(n))) {
            // No new read is issued until Resume, so unread data backs up in the socket.
            paused_ = true;
            return;
        }
        Read();
    }

    void FlushWrites() {
        // The stream allows one write at a time. A call during a write may simply return, because
        // the write's handler calls this method again.
        if (writing_ || finished_ || closeStarted_) return;
        if (outbox_.empty()) {
            if (closeRequested_) StartClose();
            return;
        }
        writing_ = true;
        // The text or binary mode belongs to the stream, so it is set anew before each message.
        ws_->binary(outbox_.front().first);
        ws_->async_write(asio::buffer(outbox_.front().second), [self = Self()](beast::error_code ec, size_t) {
            self->writing_ = false;
            self->outbox_.pop_front();
            if (self->finished_) return;
            if (ec) return self->Fail("send failed: " + ec.message(), WebSocket::kAbnormalClosure);
            self->FlushWrites();
        });
    }

    void StartClose() {
        // Set before the operation starts, so that OnRead already leaves the outcome to the
        // handler below and FlushWrites sends nothing after the close frame.
        closeStarted_ = true;
        ws_->async_close(websocket::close_reason(static_cast<websocket::close_code>(closeCode_), closeReason_), [self = Self()](beast::error_code ec) {
            if (self->finished_) return;
            if (ec) return self->Fail("close handshake failed: " + ec.message(), WebSocket::kAbnormalClosure);
            auto code = self->ws_->reason().code;
            // A close frame may carry no code; Beast then gives `none`, which is reported as 1005.
            self->Finish(code == websocket::close_code::none ? 1005 : static_cast<uint16_t>(code),
                         std::string(self->ws_->reason().reason.data(), self->ws_->reason().reason.size()));
        });
    }

    void Fail(const std::string& message, uint16_t code) {
        if (finished_) return;
        // Pushed before Finish adds the Close, which gives the order OnError, then OnClose. A
        // refused connect thus yields an error text and then code 1006 with an empty reason.
        Push(Notification(Notification::Error, message));
        Finish(code, "");
    }

    // The single end of a session. `finished_` lets just the first caller through, which is why
    // one Close is queued however many operations fail afterwards.
    void Finish(uint16_t code, std::string reason) {
        if (finished_) return;
        finished_ = true;
        // Stored before the notification is dispatched, so GetState can return Closed while
        // OnClose and earlier messages still wait in the inbox.
        state_->store(WebSocketState::Closed);
        Notification n(Notification::Close);
        n.code = code;
        n.text = std::move(reason);
        Push(std::move(n));
        outbox_.clear();
        if (resolver_) resolver_->cancel();
        if (ws_) {
            beast::error_code ignored;
            // Operations still pending on the socket now complete with an error and give up their
            // references to the session.
            beast::get_lowest_layer(*ws_).socket().close(ignored);
        }
    }

    // Declared before the stream, which refers to it.
    std::optional<asio::ssl::context> ssl_;
    // Empty until Start creates it, and still empty when the URL was bad or the close came first;
    // Finish tests for that.
    std::optional<Stream> ws_;
    std::optional<tcp::resolver> resolver_;
    beast::flat_buffer buffer_;
    // Messages in sending order; `first` is true for binary.
    std::deque<std::pair<bool, std::vector<uint8_t>>> outbox_;
    bool open_ = false;
    bool reading_ = false;
    bool paused_ = false;
    bool writing_ = false;
    // Close was accepted, but the outbox may still be draining; `closeStarted_` follows when the
    // close frame is handed to the stream.
    bool closeRequested_ = false;
    bool closeStarted_ = false;
    bool finished_ = false;
    uint16_t closeCode_ = WebSocket::kNormalClosure;
    std::string closeReason_;
};

}  // namespace

std::shared_ptr<WebSocket> WebSocket::Create(const std::string& url, WebSocketOptions options) {
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<WebSocket> ws(new WebSocket(url, options));
    auto& r = Clients();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.live, [](const std::weak_ptr<WebSocket>& w) { return w.expired(); });
    r.live.push_back(ws);
    if (!r.hooked) {
        r.hooked = true;
        // Registered once for all clients; DispatchAll finds them through the registry.
        Runtime::Get().AddFrameHook(FramePhase::Pump, [] { WebSocket::DispatchAll(); });
    }
    return ws;
}

WebSocket::WebSocket(const std::string& url, const WebSocketOptions& options)
    : url_(url), options_(options), state_(std::make_shared<std::atomic<WebSocketState>>(WebSocketState::Connecting)) {
    // Only parses and builds the session. The network is first touched when ConnectAsync posts
    // Start.
    auto parsed = ParseUrl(url);
    inbox_ = std::make_shared<Inbox>();
    if (parsed.secure)
        session_ = std::make_shared<SessionImpl<true>>(std::move(parsed), options_, inbox_, state_);
    else
        session_ = std::make_shared<SessionImpl<false>>(std::move(parsed), options_, inbox_, state_);
}

WebSocket::~WebSocket() {
    // The closure holds its own reference, so the session outlives this object until its close is
    // done. A client that was never started has nothing to close.
    if (started_) asio::post(IoThread::Context(), [s = session_] { s->Close(kNormalClosure, ""); });
}

void WebSocket::ConnectAsync() {
    if (started_) return;
    started_ = true;
    asio::post(IoThread::Context(), [s = session_] { s->Start(); });
}

void WebSocket::CloseAsync(uint16_t code, const std::string& reason) {
    // Before ConnectAsync this closes locally: the session reports the close without a network.
    started_ = true;
    asio::post(IoThread::Context(), [s = session_, code, reason] { s->Close(code, reason); });
}

void WebSocket::Send(const std::vector<uint8_t>& bytes) {
    // The closure holds a copy of the bytes, so the caller may change or free its own right away.
    // Posts run in order on the one thread, which keeps messages in the order of the calls.
    asio::post(IoThread::Context(), [s = session_, bytes] { s->Send(true, bytes); });
}

void WebSocket::SendText(const std::string& text) {
    asio::post(IoThread::Context(), [s = session_, data = std::vector<uint8_t>(text.begin(), text.end())] {
        s->Send(false, data);
    });
}

size_t WebSocket::QueuedBytes() const {
    std::lock_guard lock(inbox_->mutex);
    return inbox_->messageBytes;
}

void WebSocket::DispatchEvents() {
    std::deque<Notification> items;
    bool resume = false;
    {
        std::lock_guard lock(inbox_->mutex);
        // Takes the whole queue under the lock and raises it after the lock is released. Handlers
        // may therefore call QueuedBytes, and the I/O thread can go on queueing; what it adds now
        // waits for the next dispatch.
        items.swap(inbox_->items);
        inbox_->messageBytes = 0;
        resume = std::exchange(inbox_->readPaused, false);
    }
    // Reading resumes when the queue has been taken, before the handlers have run.
    if (resume) asio::post(IoThread::Context(), [s = session_] { s->Resume(); });
    for (auto& n : items) {
        // Caught per notification, so a throwing handler does not cost the client the rest of the
        // batch, such as its OnClose.
        try {
            switch (n.kind) {
            case Notification::Open: OnOpen.Invoke(); break;
            case Notification::Message: OnMessage.Invoke(n.binary, n.data); break;
            case Notification::Close: OnClose.Invoke(n.code, n.text); break;
            case Notification::Error: OnError.Invoke(n.text); break;
            }
        } catch (const std::exception& e) {
            Log::Error(std::string("WebSocket handler failed: ") + e.what());
        }
    }
}

void WebSocket::DispatchAll() {
    // Strong references keep each client alive through its own dispatch, even if a handler drops
    // the last outside one. Copying them also frees the registry lock before handlers run; a
    // handler that calls Create would otherwise deadlock on it.
    std::vector<std::shared_ptr<WebSocket>> clients;
    {
        auto& r = Clients();
        std::lock_guard lock(r.mutex);
        for (auto& w : r.live)
            if (auto c = w.lock()) clients.push_back(std::move(c));
    }
    for (auto& c : clients) c->DispatchEvents();
}

}  // namespace Engine
