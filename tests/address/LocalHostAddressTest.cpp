#include "address/LocalHostAddress.h"

#include "support/ScriptedHostAddresses.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using platform::InterfaceAddress;
using platform::Ipv4Address;
using test::ScriptedHostAddresses;

const InterfaceAddress kLo{{127, 0, 0, 1}, true, true};
const InterfaceAddress kEth0{{192, 168, 1, 20}, true, false};
const InterfaceAddress kWlanDown{{10, 0, 0, 9}, false, false};
const InterfaceAddress kEth1{{172, 16, 0, 3}, true, false};
// Not flagged loopback, yet its address is: it reaches this machine only.
const InterfaceAddress kOddLoopback{{127, 0, 0, 2}, true, false};

const std::string kName63(63, 'h');
const std::string kName64(64, 'h');

struct HostCase {
    const char* name;
    std::string hostName;
    bool queryFails;
    std::vector<Ipv4Address> resolved; // what the resolver lists for hostName
    std::vector<InterfaceAddress> interfaces;
    std::string expected;
};

void PrintTo(const HostCase& c, std::ostream* os) {
    *os << c.name;
}

class GetLocalHostAddressCases : public ::testing::TestWithParam<HostCase> {};

TEST_P(GetLocalHostAddressCases, GivesTheLastUsableAddress) {
    const HostCase& c = GetParam();
    ScriptedHostAddresses host;
    host.hostName = c.hostName;
    host.hostNameQueryFails = c.queryFails;
    if (!c.resolved.empty()) {
        host.resolver[c.hostName] = c.resolved;
    }
    host.interfaces = c.interfaces;
    EXPECT_EQ(GetLocalHostAddress(host), c.expected);
    // The socket library is started once for the lookup and stopped again, whatever the outcome.
    EXPECT_EQ(host.lookupsBegun, 1);
    EXPECT_EQ(host.lookupsEnded, 1);
    EXPECT_FALSE(host.outsideLookup);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, GetLocalHostAddressCases,
    ::testing::Values(
        HostCase{"SeveralAddressesLastWins", "box", false, {{192, 168, 0, 5}, {10, 0, 0, 7}}, {kEth0}, "10.0.0.7"},
        HostCase{"OneAddress", "box", false, {{10, 1, 2, 3}}, {}, "10.1.2.3"},
        // A repeat stays in the list and decides the last address: A, B, A gives A.
        HostCase{"RepeatedAddressIsKept", "box", false, {{10, 0, 0, 1}, {10, 0, 0, 2}, {10, 0, 0, 1}}, {}, "10.0.0.1"},
        HostCase{"NameDoesNotResolveGivesEmptyNotInterfaces", "box", false, {}, {kEth0}, ""},
        HostCase{"HostNameQueryFails", "box", true, {{10, 1, 2, 3}}, {kEth0}, ""},
        HostCase{"HostNameTooLongForTheBuffer", kName64, false, {{10, 1, 2, 3}}, {kEth0}, ""},
        HostCase{"HostNameThatJustFits", kName63, false, {{10, 1, 2, 3}}, {}, "10.1.2.3"},
        HostCase{"EmptyHostName", "", false, {}, {kEth0}, ""},
        HostCase{"LoopbackOnlyFallsBackToUpInterfacesInKernelOrder",
                 "box",
                 false,
                 {{127, 0, 1, 1}},
                 {kLo, kEth0, kEth1, kWlanDown, kOddLoopback},
                 "172.16.0.3"},
        HostCase{"LoopbackOnlyAndNoInterfaceAddress", "box", false, {{127, 0, 1, 1}}, {kLo, kWlanDown}, ""},
        HostCase{"LoopbackMixedWithRealAddresses",
                 "box",
                 false,
                 {{192, 168, 0, 5}, {10, 0, 0, 7}, {127, 0, 1, 1}},
                 {kEth1},
                 "10.0.0.7"}),
    [](const ::testing::TestParamInfo<HostCase>& info) { return std::string(info.param.name); });

TEST(GetLocalHostAddress, NeverResolvesACutOffName) {
    ScriptedHostAddresses host;
    host.hostName = kName64;
    host.resolver[kName64.substr(0, 63)] = {{10, 1, 2, 3}};
    EXPECT_EQ(GetLocalHostAddress(host), "");
    EXPECT_TRUE(host.askedNames.empty());
}

TEST(GetLocalHostAddress, LooksAfreshOnEveryCall) {
    ScriptedHostAddresses host;
    host.resolver["quorvik-box"] = {{10, 0, 0, 7}};
    EXPECT_EQ(GetLocalHostAddress(host), "10.0.0.7");
    host.resolver.clear();
    EXPECT_EQ(GetLocalHostAddress(host), "");
    host.resolver["quorvik-box"] = {{10, 0, 0, 8}};
    EXPECT_EQ(GetLocalHostAddress(host), "10.0.0.8");
    EXPECT_EQ(host.askedNames.size(), 3u);
}

} // namespace
} // namespace quorvik::test
