// The machine's own name and addresses through Windows Sockets 1.1.

#include "platform/win32/Win32HostNameAddresses.h"

#include "address/LocalHostAddress.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <array>

namespace quorvik::test {
namespace {

// Whether a start of the socket library is left unmatched: stopping it then succeeds (and takes
// that start away).
bool StartLeftOver() {
    return WSACleanup() == 0;
}

TEST(Win32HostNameAddressesTest, ALookupStartsTheSocketLibraryAndStopsItAgain) {
    win32::Win32HostNameAddresses host;
    ASSERT_FALSE(StartLeftOver());
    host.BeginLookup();
    std::array<char, 64> name{};
    ASSERT_TRUE(host.QueryHostName(name));
    EXPECT_NE(name[0], '\0');
    EXPECT_EQ(host.ResolveIPv4("localhost"), (std::vector<platform::Ipv4Address>{{127, 0, 0, 1}}));
    EXPECT_TRUE(host.ResolveIPv4("no-such-host.invalid").empty());
    host.EndLookup();
    EXPECT_FALSE(StartLeftOver());

    // The whole lookup, success or not, leaves the library as it found it.
    const std::string address = GetLocalHostAddress(host);
    EXPECT_FALSE(StartLeftOver());
    EXPECT_FALSE(address.starts_with("127.")) << address;
}

TEST(Win32HostNameAddressesTest, ListsTheInterfaceAddressesWithTheirState) {
    win32::Win32HostNameAddresses host;
    const std::vector<platform::InterfaceAddress> interfaces = host.InterfaceIPv4();
    ASSERT_FALSE(interfaces.empty());
    for (const platform::InterfaceAddress& each : interfaces) {
        // Every loopback address is flagged as one.
        if (each.address[0] == 127) {
            EXPECT_TRUE(each.loopback);
        }
    }
    // The IPv6 list may be empty where the host has none; the loopback address is flagged as such.
    for (const platform::InterfaceIpv6Address& each : host.InterfaceIPv6()) {
        if (each.address == platform::Ipv6Address{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}) {
            EXPECT_TRUE(each.loopback);
        }
    }
}

} // namespace
} // namespace quorvik::test
