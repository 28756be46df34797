#include "platform/posix/PosixInterfaceView.h"

#include "FakeInterfaceList.h"
#include "IfaddrsSummary.h"

#include <gtest/gtest.h>

#include <net/if.h>
#include <net/if_arp.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace quorvik::test {
namespace {

using test::FakeInterfaceList;

// The decision of the dial-up link on an interface list as getifaddrs returns it.
std::optional<std::string> DialupAddressFrom(const ifaddrs* interfaces) {
    return posix::DialupAddressOf(SummaryFrom(interfaces));
}

constexpr unsigned kLoopbackFlags = IFF_UP | IFF_RUNNING | IFF_LOOPBACK;
constexpr unsigned kEthernetFlags = IFF_UP | IFF_RUNNING | IFF_BROADCAST | IFF_MULTICAST;
constexpr unsigned kPppUp = IFF_UP | IFF_RUNNING | IFF_POINTOPOINT | IFF_NOARP | IFF_MULTICAST;
constexpr unsigned kPppDown = IFF_POINTOPOINT | IFF_NOARP | IFF_MULTICAST;
constexpr unsigned kPppUpNotRunning = IFF_UP | IFF_POINTOPOINT | IFF_NOARP | IFF_MULTICAST;

// A machine with a loopback and an Ethernet interface whose addresses come before any link's.
FakeInterfaceList Machine() {
    FakeInterfaceList list;
    list.Add("lo", ARPHRD_LOOPBACK, kLoopbackFlags, {"127.0.0.1"});
    list.Add("eth0", ARPHRD_ETHER, kEthernetFlags, {"192.168.1.20"});
    return list;
}

struct DialupCase {
    const char* name;
    std::function<void(FakeInterfaceList&)> links;
    std::optional<std::string> expected;
};

void PrintTo(const DialupCase& c, std::ostream* os) {
    *os << c.name;
}

class DialupAddressFromCases : public ::testing::TestWithParam<DialupCase> {};

TEST_P(DialupAddressFromCases, FindsTheOneActivePppLinksAddress) {
    FakeInterfaceList list = Machine();
    GetParam().links(list);
    EXPECT_EQ(DialupAddressFrom(list.Head()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, DialupAddressFromCases,
    ::testing::Values(
        DialupCase{"PppUpWithAddress", [](auto& l) { l.Add("ppp0", ARPHRD_PPP, kPppUp, {"10.64.64.64"}); },
                   "10.64.64.64"},
        DialupCase{"PppDown", [](auto& l) { l.Add("ppp0", ARPHRD_PPP, kPppDown, {"10.64.64.64"}); }, std::nullopt},
        DialupCase{"PppUpButNotRunning", [](auto& l) { l.Add("ppp0", ARPHRD_PPP, kPppUpNotRunning, {"10.64.64.64"}); },
                   std::nullopt},
        DialupCase{"TwoPppUp",
                   [](auto& l) {
                       l.Add("ppp0", ARPHRD_PPP, kPppUp, {"10.64.64.64"});
                       l.Add("ppp1", ARPHRD_PPP, kPppUp, {"10.0.0.5"});
                   },
                   std::nullopt},
        DialupCase{"TwoPppOnlyOneUp",
                   [](auto& l) {
                       l.Add("ppp0", ARPHRD_PPP, kPppDown, {"10.64.64.64"});
                       l.Add("ppp1", ARPHRD_PPP, kPppUp, {"10.0.0.5"});
                   },
                   "10.0.0.5"},
        DialupCase{"TwoPppUpOneStillNegotiating",
                   [](auto& l) {
                       l.Add("ppp0", ARPHRD_PPP, kPppUp);
                       l.Add("ppp1", ARPHRD_PPP, kPppUp, {"10.0.0.5"});
                   },
                   std::nullopt},
        DialupCase{"PppUpWithoutAddress", [](auto& l) { l.Add("ppp0", ARPHRD_PPP, kPppUp, {"-"}); }, std::nullopt},
        DialupCase{"EthernetOnly", [](auto&) {}, std::nullopt},
        DialupCase{"PointToPointTunWithoutHardware", [](auto& l) { l.Add("tun0", ARPHRD_NONE, kPppUp, {"10.8.0.2"}); },
                   std::nullopt},
        DialupCase{"IpInIpTunnel", [](auto& l) { l.Add("tunl1", ARPHRD_TUNNEL, kPppUp, {"10.9.0.2"}); }, std::nullopt}),
    [](const ::testing::TestParamInfo<DialupCase>& info) { return std::string(info.param.name); });

TEST(DialupAddressFrom, EmptyListGivesNothing) {
    EXPECT_EQ(DialupAddressFrom(nullptr), std::nullopt);
}

} // namespace
} // namespace quorvik::test
