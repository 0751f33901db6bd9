// Receive throughput of the game-server transports, each beside a bare reader of the same stream
// measured in the same run:
//   TCP:       frames through RvTcpNetwork up to UpdateNetwork delivery, beside a recv loop into
//              one buffer that only counts bytes.
//   WebSocket: frames (one per message) through TovelaWebSocket up to its tick's delivery, beside
//              a synchronous Beast read loop that only counts messages.
// Bodies are 16 to 256 bytes. The sender is a thread of this process on loopback.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "net/RvTcpNetwork.h"
#include "net/TovelaWebSocket.h"
#include "platform/engine/Log.h"
#include "platform/engine/Runtime.h"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;

// A block of frames with bodies of 16..256 bytes, repeated to make the stream.
struct Pattern {
    // The frames laid end to end, headers included; this is what the TCP sender writes.
    std::vector<uint8_t> bytes;
    // The same frames kept apart, so that the WebSocket sender can send each as one message.
    std::vector<std::vector<uint8_t>> frames;
    explicit Pattern(size_t count) {
        // The fixed seed makes every run use the same sizes, which keeps results comparable; the
        // unsigned arithmetic below wraps by definition.
        uint32_t seed = 12345;
        for (size_t i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            // The remainder is 0 to 240, so bodies run from 16 to 256 bytes inclusive.
            size_t body = 16 + (seed >> 16) % 241;
            // The length counts the two-byte id and the body but not its own four bytes: a 16-byte
            // body gives 18, in a frame of 22 bytes.
            uint32_t len = uint32_t(body + 2);
            // Length and id are both written high byte first. The id is the frame's index cut to
            // 16 bits, so it stays unique up to 65536 frames.
            std::vector<uint8_t> f = {uint8_t(len >> 24), uint8_t(len >> 16), uint8_t(len >> 8), uint8_t(len), uint8_t(i >> 8), uint8_t(i)};
            // Growing the vector keeps the six header bytes and fills the body with the low byte
            // of the index.
            f.resize(6 + body, uint8_t(i));
            bytes.insert(bytes.end(), f.begin(), f.end());
            frames.push_back(std::move(f));
        }
    }
};

// Opens a loopback listener. The port is left at zero, so the system picks a free one, and
// getsockname reads it back for the caller, who also owns the returned descriptor.
int Listen(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd, 4);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

void SendAll(int fd, const Pattern& p, size_t repeats) {
    for (size_t r = 0; r < repeats; ++r) {
        size_t off = 0;
        while (off < p.bytes.size()) {
            // A send may take only part of the block, so off advances by what was accepted.
            // MSG_NOSIGNAL turns a vanished reader into an error return instead of a SIGPIPE that
            // would end the process.
            ssize_t n = ::send(fd, p.bytes.data() + off, p.bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return;
            off += size_t(n);
        }
    }
}

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The bare peer: one recv loop into one buffer, counting bytes.
double RawTcp(const Pattern& p, size_t repeats) {
    int port = 0;
    int listener = Listen(port);
    std::thread sender([&] {
        int c = ::accept(listener, nullptr, nullptr);
        SendAll(c, p, repeats);
        ::close(c);
    });
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    std::vector<uint8_t> buffer(64 * 1024);
    // Counted in bytes of the whole stream, headers included, since this loop never looks for
    // frame borders.
    const size_t total = p.bytes.size() * repeats;
    size_t got = 0;
    auto start = Clock::now();
    while (got < total) {
        ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        got += size_t(n);
    }
    double s = Seconds(start);
    sender.join();
    ::close(fd);
    ::close(listener);
    return s;
}

double ClientTcp(const Pattern& p, size_t repeats) {
    int port = 0;
    int listener = Listen(port);
    std::thread sender([&] {
        int c = ::accept(listener, nullptr, nullptr);
        SendAll(c, p, repeats);
        // Stay open until the client has read everything.
        char b;
        ::recv(c, &b, 1, 0);
        ::close(c);
    });
    Tovela::RvTcpNetwork net(4096, 64 * 1024);
    const size_t total = p.frames.size() * repeats;
    size_t got = 0, bytes = 0;
    // Both counters are plain locals, compared around UpdateNetwork below, so this relies on
    // delivery happening on the calling thread.
    net.ReceivePkgHandle = [&](int, const Tovela::ByteArray& body) {
        ++got;
        bytes += body.size();
    };
    net.SetHostPort("127.0.0.1", port);
    auto start = Clock::now();
    net.Connect();
    // A frame loop: deliver what is there, and when nothing was, let the frame end (briefly).
    while (got < total) {
        size_t before = got;
        net.UpdateNetwork();
        if (got == before) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    double s = Seconds(start);
    // Close has to precede the join: the sender is blocked in its one-byte recv until this end
    // goes away, and joining first would wait forever.
    net.Close("done");
    sender.join();
    ::close(listener);
    // Every frame carries six bytes that are not body, four of length and two of id, so they are
    // taken off before comparing with what the handler added up.
    if (bytes != (p.bytes.size() - 6 * p.frames.size()) * repeats) std::fprintf(stderr, "tcp: body bytes differ\n");
    return s;
}

// A Beast server that writes `count` frames, one binary message each, then closes.
struct WsSender {
    asio::io_context ctx;
    // Port 0 asks for any free port, which Port() reports. The acceptor listens from construction,
    // so a client may connect before the thread reaches accept. It is built from ctx and used by
    // the thread, so the member order matters.
    asio::ip::tcp::acceptor acceptor{ctx, {asio::ip::make_address("127.0.0.1"), 0}};
    std::thread thread;
    WsSender(const Pattern& p, size_t count) {
        // The pattern is captured by reference and must outlive the thread, which the destructor's
        // join ends.
        thread = std::thread([this, &p, count] {
            asio::ip::tcp::socket s(ctx);
            acceptor.accept(s);
            websocket::stream<asio::ip::tcp::socket> ws(std::move(s));
            // Without this Beast may split a message over several frames, and one message would no
            // longer be one frame.
            ws.auto_fragment(false);
            ws.accept();
            ws.binary(true);
            beast::error_code ec;
            for (size_t i = 0; i < count && !ec; ++i) {
                // The index wraps around the pattern, so count need not be a multiple of its size.
                auto& f = p.frames[i % p.frames.size()];
                ws.write(asio::buffer(f), ec);
            }
            // This waits for the client's half of the closing handshake, so a client has to keep
            // reading or close by itself before the destructor can join.
            ws.close(websocket::close_code::normal, ec);
        });
    }
    ~WsSender() { thread.join(); }
    int Port() const { return acceptor.local_endpoint().port(); }
};

double RawWs(const Pattern& p, size_t count) {
    WsSender sender(p, count);
    asio::io_context ctx;
    websocket::stream<asio::ip::tcp::socket> ws(ctx);
    auto start = Clock::now();
    ws.next_layer().connect({asio::ip::make_address("127.0.0.1"), uint16_t(sender.Port())});
    ws.handshake("127.0.0.1", "/");
    beast::flat_buffer buffer;
    size_t got = 0;
    beast::error_code ec;
    while (got < count) {
        ws.read(buffer, ec);
        if (ec) break;
        // Beast appends each message to the buffer, so it is emptied here to keep it from growing
        // with the stream.
        buffer.consume(buffer.size());
        ++got;
    }
    double s = Seconds(start);
    ws.read(buffer, ec);  // the close
    return s;
}

double ClientWs(const Pattern& p, size_t count) {
    WsSender sender(p, count);
    auto& rt = Engine::Runtime::Get();
    rt.UseRealClock();
    auto* ws = Tovela::TovelaWebSocket::Instance();
    size_t got = 0;
    ws->ReceivePkgHandle = [&](int, const Tovela::ByteArray&) { ++got; };
    auto start = Clock::now();
    ws->StartConnect("ws://127.0.0.1:" + std::to_string(sender.Port()) + "/");
    while (got < count) {
        size_t before = got;
        rt.Step();
        if (got == before) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    // The time is taken before closing, so the closing handshake is not part of the figure.
    double s = Seconds(start);
    ws->CloseConnect();
    while (ws->socket->GetState() != Engine::WebSocketState::Closed) rt.Step();
    return s;
}

void Report(const char* name, const char* ours, const char* peer, size_t items, double oursSeconds, double peerSeconds) {
    // Both sides handled the same number of items, so a ratio above 1 means the client was faster:
    // 10,000,000 frames in 2 s beside 1 s are 5 and 10 million a second, ratio 0.50.
    double a = double(items) / oursSeconds, b = double(items) / peerSeconds;
    std::printf("%-9s %-28s %12.0f frames/s   %-24s %12.0f frames/s   ratio %.2f\n", name, ours, a, peer, b, a / b);
}

}  // namespace

int main(int argc, char** argv) {
    Engine::Log::ClearSinks();
    size_t tcpFrames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
    size_t wsFrames = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 2000000;
    Pattern pattern(10000);
    // TCP sends whole patterns only: 25,000 requested frames become 2 repeats, and 5 become 1
    // through the lower bound.
    size_t repeats = std::max<size_t>(1, tcpFrames / pattern.frames.size());
    // The count is set to what is really sent, 20,000 for a request of 25,000, so that the printed
    // rates are right.
    tcpFrames = repeats * pattern.frames.size();

    std::printf("TCP: %zu frames (%.0f MB); WebSocket: %zu messages\n", tcpFrames, double(pattern.bytes.size() * repeats) / 1e6, wsFrames);
    double raw = RawTcp(pattern, repeats);
    double client = ClientTcp(pattern, repeats);
    Report("tcp", "RvTcpNetwork+UpdateNetwork", "raw recv loop", tcpFrames, client, raw);

    double rawWs = RawWs(pattern, wsFrames);
    double clientWs = ClientWs(pattern, wsFrames);
    Report("websocket", "TovelaWebSocket tick", "bare Beast read loop", wsFrames, clientWs, rawWs);
    return 0;
}
