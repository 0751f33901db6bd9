/*
 * Looks a host up with getaddrinfo and works from the first entry of the result. Both public
 * functions go through Lookup, which leaves a non-empty list or throws, and hold the list in a
 * guard that frees it on return and on exceptions.
 */
#include "net/IPv6SupportMidleware.h"

#include <netdb.h>

#include <cstring>
#include <stdexcept>

namespace Tovela {

namespace {

struct AddrInfo {
    addrinfo* list = nullptr;
    ~AddrInfo() {
        if (list) freeaddrinfo(list);
    }
};

void Lookup(const std::string& host, AddrInfo& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    int rc = getaddrinfo(host.c_str(), nullptr, &hints, &out.list);
    if (rc != 0) throw std::runtime_error(std::string(gai_strerror(rc)) + ": " + host);
    if (!out.list) throw std::runtime_error("No such host is known: " + host);
}

}  // namespace

void IPv6SupportMidleware::getIPType(const std::string& serverIp, const std::string&, AddressFamily& mIPType) {
    // Set before the lookup, so the output is IPv4 even when Lookup throws.
    mIPType = AddressFamily::InterNetwork;
    AddrInfo info;
    Lookup(serverIp, info);
    if (info.list->ai_family == AF_INET6) mIPType = AddressFamily::InterNetworkV6;
}

void IPv6SupportMidleware::Resolve(const std::string& host, int port, sockaddr_storage& address, socklen_t& length) {
    // Without this check the cast below would turn 70000 into 4464.
    if (port < 0 || port > 65535) throw std::runtime_error("Specified argument was out of the range of valid values: port");
    AddrInfo info;
    Lookup(host, info);
    std::memset(&address, 0, sizeof address);
    std::memcpy(&address, info.list->ai_addr, info.list->ai_addrlen);
    length = info.list->ai_addrlen;
    // Lookup names no service, so the port is filled in here, in network byte order.
    auto p = htons(static_cast<uint16_t>(port));
    if (address.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = p;
    else
        reinterpret_cast<sockaddr_in*>(&address)->sin_port = p;
}

}  // namespace Tovela
