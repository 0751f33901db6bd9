/*
 * Checks that a numeric host decides the address family, and that Resolve stores the port in
 * network byte order and throws for one outside 16 bits.
 */
#include "net/IPv6SupportMidleware.h"

#include <netinet/in.h>

#include <gtest/gtest.h>

using Tovela::AddressFamily;
using Tovela::IPv6SupportMidleware;

// Numeric hosts only: a test must not send name lookups beyond this machine.
TEST(IPv6SupportMidleware, ChoosesTheFamilyOfTheFirstAddressAndSetsThePort) {
    // Starts at the opposite of the expected result, so the check passes only if the call writes
    // it.
    AddressFamily family = AddressFamily::InterNetworkV6;
    IPv6SupportMidleware::getIPType("127.0.0.1", "ignored", family);
    EXPECT_EQ(family, AddressFamily::InterNetwork);
    IPv6SupportMidleware::getIPType("::1", "", family);
    EXPECT_EQ(family, AddressFamily::InterNetworkV6);

    sockaddr_storage address{};
    socklen_t length = 0;
    IPv6SupportMidleware::Resolve("::1", 8443, address, length);
    ASSERT_EQ(address.ss_family, AF_INET6);
    EXPECT_EQ(ntohs(reinterpret_cast<sockaddr_in6*>(&address)->sin6_port), 8443);
    // 65535 is the largest port; 65536 would wrap to 0 if it were cut to 16 bits.
    EXPECT_THROW(IPv6SupportMidleware::Resolve("127.0.0.1", 65536, address, length), std::runtime_error);
    EXPECT_THROW(IPv6SupportMidleware::Resolve("127.0.0.1", -1, address, length), std::runtime_error);
}
