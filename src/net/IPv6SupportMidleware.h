// Chooses the address family for a server host: IPv6 when the first address the name lookup
// gives is an IPv6 one (IPv6-only mobile networks hand out synthesized IPv6 addresses), IPv4
// otherwise. The lookup blocks the calling thread.
#pragma once

#include <sys/socket.h>

#include <string>

namespace Tovela {

enum class AddressFamily { InterNetwork = AF_INET, InterNetworkV6 = AF_INET6 };

class IPv6SupportMidleware {
public:
    // `serverPorts` is accepted and ignored. Throws std::runtime_error when the name resolves to
    // nothing.
    static void getIPType(const std::string& serverIp, const std::string& serverPorts, AddressFamily& mIPType);

    // The first address of `host`, with `port`. Throws std::runtime_error as getIPType does, and
    // for a port outside 0..65535.
    static void Resolve(const std::string& host, int port, sockaddr_storage& address, socklen_t& length);
};

}  // namespace Tovela
