// Feeds a byte stream to the TCP client's receive framing the way the receive thread does
// (reads of random sizes, never more than the free space of the buffer) and checks every
// delivered packet, every skipped header and the "buffer too small" end against a plain
// reference parse of the whole stream. The first bytes of the input choose the buffer size and
// the seed of the read sizes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "net/RvTcpNetwork.h"
#include "net/StreamBuffer.h"
#include "platform/engine/Log.h"

namespace {

using Packet = std::pair<int, std::vector<uint8_t>>;

struct CountingSink : Engine::LogSink {
    size_t skipped = 0;
    void Write(Engine::LogLevel, std::string_view line) override {
        if (line.find("err111") != std::string_view::npos) ++skipped;
    }
};

struct Expected {
    std::vector<Packet> packets;
    size_t skipped = 0;
    bool overflow = false;
};

int32_t Be32(const uint8_t* p) { return int32_t((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]); }

Expected Reference(const uint8_t* data, size_t size, size_t bufferSize) {
    Expected e;
    if (bufferSize < 6) {
        // Not even a header fits: the first full buffer ends it, before anything is parsed.
        e.overflow = size >= bufferSize;
        return e;
    }
    size_t pos = 0;
    while (pos + 6 <= size) {
        int64_t body = int64_t(Be32(data + pos)) - 2;
        int code = int16_t((uint16_t(data[pos + 4]) << 8) | data[pos + 5]);
        if (body < 0) {
            ++e.skipped;
            pos += 6;
            continue;
        }
        if (6 + body > int64_t(bufferSize)) {
            // Never fits: the client reads until its buffer is full and gives up.
            e.overflow = size - pos >= bufferSize;
            return e;
        }
        if (pos + 6 + size_t(body) > size) return e;
        e.packets.emplace_back(code, std::vector<uint8_t>(data + pos + 6, data + pos + 6 + body));
        pos += 6 + size_t(body);
    }
    // Fewer than 6 bytes left: they wait for more.
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::shared_ptr<CountingSink> sink = [] {
        Engine::Log::ClearSinks();
        auto s = std::make_shared<CountingSink>();
        Engine::Log::AddSink(s);
        return s;
    }();
    if (size < 3) return 0;
    const size_t bufferSize = 1 + ((size_t(data[0]) << 8 | data[1]) % 1024);
    uint32_t seed = data[2] | 1u;
    data += 3;
    size -= 3;

    Tovela::RvTcpNetwork net(64, int(bufferSize));
    std::vector<Packet> got;
    net.ReceivePkgHandle = [&](int code, const std::vector<uint8_t>& body) { got.emplace_back(code, body); };
    Tovela::StreamBuffer buffer(int(bufferSize), true, true);
    sink->skipped = 0;

    int length = 0;
    bool overflow = false;
    size_t fed = 0;
    while (fed < size) {
        seed = seed * 1103515245u + 12345u;
        size_t want = 1 + (seed >> 16) % 97;
        size_t take = std::min({want, size - fed, bufferSize - size_t(length)});
        std::memcpy(buffer.GetBuffer().data() + length, data + fed, take);
        fed += take;
        length += int(take);
        net.DoReceive(buffer, length);
        if (length == int(bufferSize)) {
            overflow = true;
            break;
        }
        if ((seed >> 8) & 1) net.UpdateNetwork();
        if (length < 0 || length > int(bufferSize)) std::abort();
    }
    net.UpdateNetwork();

    Expected expected = Reference(data, size, bufferSize);
    if (got != expected.packets) std::abort();
    if (sink->skipped != expected.skipped) std::abort();
    if (overflow != expected.overflow) std::abort();
    return 0;
}
