#include "address/HostIpv6Address.h"
#include "address/IpAddress.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvik::test {
namespace {

using platform::InterfaceIpv6Address;

// A usable address of an interface that is up, which each case then spoils or improves.
InterfaceIpv6Address Address(const std::string& text, const std::function<void(InterfaceIpv6Address&)>& change = {}) {
    InterfaceIpv6Address candidate;
    candidate.address = IpAddress::Parse(text)->Octets();
    candidate.up = true;
    if (change) {
        change(candidate);
    }
    return candidate;
}

std::string Chosen(const std::vector<InterfaceIpv6Address>& candidates) {
    const auto chosen = ChooseHostIpv6(candidates);
    return chosen ? Ipv6Text(*chosen) : "none";
}

TEST(HostIpv6Address, TakesOnlyGlobalAddressesOfTheInternet) {
    const std::vector<std::pair<std::string, bool>> cases{
        {"2001:db8::10", true}, // documentation block: counts, so that tests can use it
        {"2a00:1450:4001:81b::200e", true},
        {"3fff:ffff::1", true},
        {"2001::1", false}, // Teredo
        {"2001:0:53aa:64c::1", false},
        {"2002:cb00:710a::1", false}, // 6to4
        {"2001:1::1", true},          // next to Teredo, not in it
        {"fe80::1", false},           // link-local
        {"fc00::1", false},           // unique-local
        {"fd12:3456:789a::1", false},
        {"::1", false},
        {"::", false},
        {"::ffff:203.0.113.10", false},
        {"ff02::1", false},
        {"fec0::1", false}, // the old site-local block
        {"4000::1", false},
        {"1fff:ffff::1", false},
    };
    for (const auto& [text, global] : cases) {
        EXPECT_EQ(IsGlobalIpv6(IpAddress::Parse(text)->Octets()), global) << text;
        EXPECT_EQ(Chosen({Address(text)}), global ? IpAddress::Parse(text)->Text() : "none") << text;
    }
}

TEST(HostIpv6Address, PassesOverWhatTheSystemSaysCannotStand) {
    const std::vector<std::pair<std::string, std::function<void(InterfaceIpv6Address&)>>> spoilers{
        {"interface down", [](auto& a) { a.up = false; }},
        {"loopback interface", [](auto& a) { a.loopback = true; }},
        {"narrower scope", [](auto& a) { a.globalScope = false; }},
        {"tentative", [](auto& a) { a.tentative = true; }},
        {"deprecated", [](auto& a) { a.deprecated = true; }},
        {"temporary", [](auto& a) { a.temporary = true; }},
        {"temporary, even when stable too", [](auto& a) { a.temporary = a.stable = true; }},
        {"no preferred time left", [](auto& a) { a.preferredSeconds = 0; }},
    };
    for (const auto& [name, spoil] : spoilers) {
        EXPECT_EQ(Chosen({Address("2001:db8::1", spoil)}), "none") << name;
        // Another interface's usable address is taken instead, wherever it stands in the list.
        EXPECT_EQ(Chosen({Address("2001:db8::1", spoil), Address("2001:db8:2::2")}), "2001:db8:2::2") << name;
        EXPECT_EQ(Chosen({Address("2001:db8:2::2"), Address("2001:db8::1", spoil)}), "2001:db8:2::2") << name;
    }
    EXPECT_EQ(Chosen({}), "none");
}

TEST(HostIpv6Address, PrefersTheStableAddressThenTheLongestPreferredLifetime) {
    const auto stable = [](auto& a) { a.stable = true; };
    const auto hours = [](std::uint32_t n) { return [n](auto& a) { a.preferredSeconds = n * 3600; }; };
    const std::vector<std::pair<std::vector<InterfaceIpv6Address>, std::string>> cases{
        // A stable one (set by hand, stable-privacy, management) over one the system did not call so.
        {{Address("2001:db8::a"), Address("2001:db8::b", stable)}, "2001:db8::b"},
        {{Address("2001:db8::b", stable), Address("2001:db8::a")}, "2001:db8::b"},
        // An identifier made from the hardware address is stable whatever the system says.
        {{Address("2001:db8::a"), Address("2001:db8::211:22ff:fe33:4455")}, "2001:db8::211:22ff:fe33:4455"},
        // Stable wins over a longer lifetime.
        {{Address("2001:db8::a"), Address("2001:db8::b",
                                          [](auto& a) {
                                              a.stable = true;
                                              a.preferredSeconds = 60;
                                          })},
         "2001:db8::b"},
        // After a prefix change both are preferred until the router deprecates the old one: the
        // one with more preferred time left is the new.
        {{Address("2001:db8:1::5",
                  [](auto& a) {
                      a.stable = true;
                      a.preferredSeconds = 600;
                  }),
          Address("2001:db8:2::5",
                  [](auto& a) {
                      a.stable = true;
                      a.preferredSeconds = 14400;
                  })},
         "2001:db8:2::5"},
        {{Address("2001:db8:1::5", hours(4)), Address("2001:db8:2::5", hours(2))}, "2001:db8:1::5"},
        {{Address("2001:db8:1::5", hours(2)), Address("2001:db8:2::5")}, "2001:db8:2::5"}, // forever
        // Equal: the first listed.
        {{Address("2001:db8:1::5", hours(2)), Address("2001:db8:2::5", hours(2))}, "2001:db8:1::5"},
    };
    for (const auto& [candidates, expected] : cases) {
        EXPECT_EQ(Chosen(candidates), expected) << expected;
    }
}

TEST(HostIpv6Address, NeverChoosesTheTemporaryAddressAndMovesOffOneTurnedDeprecated) {
    // A home link with privacy addresses: the stable one, two temporaries with longer and shorter
    // preferred time, a link-local one, and a second interface with a unique-local address.
    std::vector<InterfaceIpv6Address> link{
        Address("fe80::1c2d:3e4f:5a6b:7c8d", [](auto& a) { a.globalScope = false; }),
        Address("2001:db8:1:0:1c2d:3e4f:5a6b:7c8d",
                [](auto& a) {
                    a.stable = true;
                    a.preferredSeconds = 3000;
                }),
        Address("2001:db8:1:0:9999:8888:7777:6666",
                [](auto& a) {
                    a.temporary = true;
                    a.preferredSeconds = 80000;
                }),
        Address("2001:db8:1:0:1111:2222:3333:4444",
                [](auto& a) {
                    a.temporary = true;
                    a.preferredSeconds = 100;
                }),
        Address("fd00::5", [](auto& a) { a.stable = true; }),
    };
    EXPECT_EQ(Chosen(link), "2001:db8:1:0:1c2d:3e4f:5a6b:7c8d");
    // The prefix changes: the new stable address comes, the old one turns deprecated.
    link.push_back(Address("2001:db8:2:0:1c2d:3e4f:5a6b:7c8d", [](auto& a) {
        a.stable = true;
        a.preferredSeconds = 14400;
    }));
    EXPECT_EQ(Chosen(link), "2001:db8:2:0:1c2d:3e4f:5a6b:7c8d");
    link[5].deprecated = true;
    link[1].preferredSeconds = 86400;
    EXPECT_EQ(Chosen(link), "2001:db8:1:0:1c2d:3e4f:5a6b:7c8d");
    // Both deprecated: the temporaries are still never taken.
    link[1].deprecated = true;
    EXPECT_EQ(Chosen(link), "none");
}

} // namespace
} // namespace quorvik::test
