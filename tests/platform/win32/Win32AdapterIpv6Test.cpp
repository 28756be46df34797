// The IPv6 addresses of recorded adapter lists, as GetAdaptersAddresses gives them on Windows
// (Wine's adapters are the host's, so the lists are made here), through the conversion into the
// words above the backends and the rule that chooses one.
#include "platform/win32/Win32AdapterIpv6.h"

#include "address/HostIpv6Address.h"
#include "address/IpAddress.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

constexpr ULONG kForever = 0xFFFFFFFF;
constexpr ULONG kDay = 86400;

struct Row {
    std::string address;
    IP_PREFIX_ORIGIN prefix = IpPrefixOriginRouterAdvertisement;
    IP_SUFFIX_ORIGIN suffix = IpSuffixOriginRandom;
    ULONG valid = 30 * kDay;
    ULONG preferred = 7 * kDay;
    bool dnsEligible = true;
    IP_DAD_STATE dad = IpDadStatePreferred;
};

struct Adapter {
    std::vector<Row> rows;
    IFTYPE type = IF_TYPE_ETHERNET_CSMACD;
    IF_OPER_STATUS status = IfOperStatusUp;
};

// An adapter list laid out as the call leaves it in its buffer: linked records that stay put.
class RecordedAdapters {
public:
    explicit RecordedAdapters(const std::vector<Adapter>& adapters) {
        IP_ADAPTER_ADDRESSES* previous = nullptr;
        for (const Adapter& adapter : adapters) {
            IP_ADAPTER_ADDRESSES& record = adapters_.emplace_back();
            record.Length = sizeof record;
            record.IfType = adapter.type;
            record.OperStatus = adapter.status;
            IP_ADAPTER_UNICAST_ADDRESS* previousRow = nullptr;
            for (const Row& row : adapter.rows) {
                IP_ADAPTER_UNICAST_ADDRESS& unicast = rows_.emplace_back();
                sockaddr_in6& socketAddress = sockets_.emplace_back();
                socketAddress.sin6_family = AF_INET6;
                const auto bytes = IpAddress::Parse(row.address)->Octets();
                std::memcpy(&socketAddress.sin6_addr, bytes.data(), bytes.size());
                unicast.Length = sizeof unicast;
                unicast.Flags = row.dnsEligible ? IP_ADAPTER_ADDRESS_DNS_ELIGIBLE : 0;
                unicast.Address.lpSockaddr = reinterpret_cast<sockaddr*>(&socketAddress);
                unicast.Address.iSockaddrLength = sizeof socketAddress;
                unicast.PrefixOrigin = row.prefix;
                unicast.SuffixOrigin = row.suffix;
                unicast.DadState = row.dad;
                unicast.ValidLifetime = row.valid;
                unicast.PreferredLifetime = row.preferred;
                unicast.OnLinkPrefixLength = 64;
                (previousRow ? previousRow->Next : record.FirstUnicastAddress) = &unicast;
                previousRow = &unicast;
            }
            (previous ? previous->Next : first_) = &record;
            previous = &record;
        }
    }
    const IP_ADAPTER_ADDRESSES* First() const { return first_; }

private:
    std::deque<IP_ADAPTER_ADDRESSES> adapters_;
    std::deque<IP_ADAPTER_UNICAST_ADDRESS> rows_;
    std::deque<sockaddr_in6> sockets_;
    IP_ADAPTER_ADDRESSES* first_ = nullptr;
};

std::vector<platform::InterfaceIpv6Address> Converted(const std::vector<Adapter>& adapters) {
    const RecordedAdapters recorded(adapters);
    return win32::Ipv6AddressesOf(recorded.First());
}

std::string Chosen(const std::vector<Adapter>& adapters) {
    const auto chosen = ChooseHostIpv6(Converted(adapters));
    return chosen ? Ipv6Text(*chosen) : "none";
}

// What the conversion said of each address: s stable, t temporary, - neither.
std::string Kinds(const std::vector<Adapter>& adapters) {
    std::string kinds;
    for (const auto& address : Converted(adapters)) {
        kinds += address.temporary ? 't' : address.stable ? 's' : '-';
    }
    return kinds;
}

const Row kLinkLocal{"fe80::1c2d:3e4f:5a6b:7c8d", IpPrefixOriginWellKnown, IpSuffixOriginLinkLayerAddress, kForever,
                     kForever};

TEST(Win32AdapterIpv6, TellsTheStableAddressFromTheTemporaryOnesByOriginsLifetimesAndDns) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        std::string kinds;
        std::string chosen;
    };
    const std::vector<Case> cases{
        {"Windows' default: random identifiers and privacy addresses, the temporary one outlived by the public",
         {kLinkLocal,
          {.address = "2001:db8:1:0:1c2d:3e4f:5a6b:7c8d"},
          {.address = "2001:db8:1:0:9999:8888:7777:6666", .valid = 7 * kDay, .preferred = kDay, .dnsEligible = false}},
         "sst",
         "2001:db8:1:0:1c2d:3e4f:5a6b:7c8d"},
        {"the temporary one listed first, still eligible for DNS",
         {{.address = "2001:db8:1:0:9999:8888:7777:6666", .valid = 7 * kDay, .preferred = kDay},
          {.address = "2001:db8:1:0:1c2d:3e4f:5a6b:7c8d"}},
         "ts",
         "2001:db8:1:0:1c2d:3e4f:5a6b:7c8d"},
        {"a router's short lifetimes that both follow: DNS eligibility tells",
         {{.address = "2001:db8:1:0:9999:8888:7777:6666", .valid = kDay, .preferred = 14400, .dnsEligible = false},
          {.address = "2001:db8:1:0:1c2d:3e4f:5a6b:7c8d", .valid = kDay, .preferred = 14400}},
         "ts",
         "2001:db8:1:0:1c2d:3e4f:5a6b:7c8d"},
        {"equal lifetimes and nothing else to tell them by: none is taken",
         {{.address = "2001:db8:1:0:9999:8888:7777:6666", .valid = kDay, .preferred = 14400},
          {.address = "2001:db8:1:0:1c2d:3e4f:5a6b:7c8d", .valid = kDay, .preferred = 14400}},
         "tt",
         "none"},
        {"random identifiers off: the hardware-made address, and a random one beside it is temporary",
         {{.address = "2001:db8:1:0:211:22ff:fe33:4455", .suffix = IpSuffixOriginLinkLayerAddress},
          {.address = "2001:db8:1:0:9999:8888:7777:6666", .valid = 30 * kDay, .preferred = 7 * kDay}},
         "st",
         "2001:db8:1:0:211:22ff:fe33:4455"},
        {"privacy addresses off: the one random address of its prefix is the public one",
         {{.address = "2001:db8:1:0:1c2d:3e4f:5a6b:7c8d", .valid = kDay, .preferred = 14400, .dnsEligible = false}},
         "s",
         "2001:db8:1:0:1c2d:3e4f:5a6b:7c8d"},
        {"prefixes apart: each has its own public address, the longer preferred one wins",
         {{.address = "2001:db8:1:0:1c2d:3e4f:5a6b:7c8d", .valid = kDay, .preferred = 3600},
          {.address = "2001:db8:2:0:1c2d:3e4f:5a6b:7c8d", .valid = kDay, .preferred = 14400}},
         "ss",
         "2001:db8:2:0:1c2d:3e4f:5a6b:7c8d"},
        {"set by hand, and from DHCPv6: the one set by hand first",
         {{"2001:db8:5::9", IpPrefixOriginDhcp, IpSuffixOriginDhcp, 3600, 1800},
          {"2001:db8:6::1", IpPrefixOriginManual, IpSuffixOriginManual, kForever, 60}},
         "-s",
         "2001:db8:6::1"},
        {"DHCPv6 alone", {{"2001:db8:5::9", IpPrefixOriginDhcp, IpSuffixOriginDhcp, 3600, 1800}}, "-", "2001:db8:5::9"},
        {"detection not passed, or found the address taken, or deprecated",
         {{"2001:db8:1::a", IpPrefixOriginManual, IpSuffixOriginManual, kForever, kForever, true, IpDadStateTentative},
          {"2001:db8:1::b", IpPrefixOriginManual, IpSuffixOriginManual, kForever, kForever, true, IpDadStateDuplicate},
          {"2001:db8:1::c", IpPrefixOriginManual, IpSuffixOriginManual, kForever, kForever, true, IpDadStateInvalid},
          {"2001:db8:1::d", IpPrefixOriginManual, IpSuffixOriginManual, kForever, kForever, true, IpDadStateDeprecated},
          {"2001:db8:1::e", IpPrefixOriginManual, IpSuffixOriginManual, kForever, 0}},
         "sssss",
         "none"},
    };
    for (const Case& each : cases) {
        EXPECT_EQ(Kinds({{each.rows}}), each.kinds) << each.name;
        EXPECT_EQ(Chosen({{each.rows}}), each.chosen) << each.name;
        // Another adapter's addresses of the same prefix are no siblings.
        std::vector<Adapter> split;
        for (const Row& row : each.rows) {
            split.push_back({{row}});
        }
        EXPECT_EQ(Kinds(split).find('t'), std::string::npos) << each.name;
    }
}

TEST(Win32AdapterIpv6, TakesTheAdaptersStateAndPassesOverOtherFamilies) {
    const Row manual{"2001:db8:1::1", IpPrefixOriginManual, IpSuffixOriginManual, kForever, kForever};
    Adapter ipv4{{manual}};
    const std::vector<Adapter> adapters{
        {{manual}, IF_TYPE_ETHERNET_CSMACD, IfOperStatusDown},
        {{{"::1", IpPrefixOriginWellKnown, IpSuffixOriginWellKnown, kForever, kForever}}, IF_TYPE_SOFTWARE_LOOPBACK},
        {{{"2001:db8:7::1", IpPrefixOriginRouterAdvertisement, IpSuffixOriginRandom}}, IF_TYPE_PPP},
        {{{"2001:0:53aa:64c::1", IpPrefixOriginRouterAdvertisement, IpSuffixOriginRandom}}, IF_TYPE_TUNNEL},
    };
    const auto converted = Converted(adapters);
    ASSERT_EQ(converted.size(), 4u);
    EXPECT_FALSE(converted[0].up);
    EXPECT_TRUE(converted[1].loopback && converted[1].up);
    EXPECT_TRUE(converted[2].dialup);
    EXPECT_FALSE(converted[3].dialup || converted[3].loopback);
    EXPECT_EQ(converted[2].preferredSeconds, 7 * kDay);
    // Down, loopback and Teredo fall away: the dial-up link's address is left.
    EXPECT_EQ(Chosen(adapters), "2001:db8:7::1");

    // An IPv4 row in the list (a list of both families) is no IPv6 address.
    RecordedAdapters recorded({ipv4});
    sockaddr_in inet{};
    inet.sin_family = AF_INET;
    IP_ADAPTER_UNICAST_ADDRESS row{};
    row.Address.lpSockaddr = reinterpret_cast<sockaddr*>(&inet);
    row.Address.iSockaddrLength = sizeof inet;
    row.DadState = IpDadStatePreferred;
    const_cast<IP_ADAPTER_ADDRESSES*>(recorded.First())->FirstUnicastAddress->Next = &row;
    EXPECT_EQ(win32::Ipv6AddressesOf(recorded.First()).size(), 1u);
    EXPECT_TRUE(win32::Ipv6AddressesOf(nullptr).empty());
}

} // namespace
} // namespace quorvik::test
