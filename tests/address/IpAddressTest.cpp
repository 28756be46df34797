#include "address/IpAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvik::test {
namespace {

TEST(IpAddress, SpellingsOfOneAddressAreEqualAndGiveOneText) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases{
        {{"203.0.113.10", "::ffff:203.0.113.10", "::FFFF:cb00:710a", "0:0:0:0:0:ffff:203.0.113.10"}, "203.0.113.10"},
        {{"0.0.0.0"}, "0.0.0.0"},
        {{"2001:DB8::1", "2001:db8:0:0:0:0:0:1", "2001:0db8::0001"}, "2001:db8::1"},
        {{"::", "0:0:0:0:0:0:0:0"}, "::"},
        {{"1:0:0:2:0:0:0:3"}, "1:0:0:2::3"},
        {{"1:0:0:2:0:0:3:4"}, "1::2:0:0:3:4"},
        {{"1:2:3:4:5:6:7:0"}, "1:2:3:4:5:6:7:0"},
        {{"::1"}, "::1"},
        {{"::203.0.113.10"}, "::cb00:710a"},
    };
    for (const auto& [spellings, text] : cases) {
        const auto first = IpAddress::Parse(spellings[0]);
        ASSERT_TRUE(first) << spellings[0];
        EXPECT_EQ(first->Text(), text) << spellings[0];
        for (const std::string& spelling : spellings) {
            EXPECT_EQ(IpAddress::Parse(spelling), first) << spelling;
        }
    }
    EXPECT_NE(IpAddress::Parse("203.0.113.10"), IpAddress::Parse("203.0.113.11"));
    EXPECT_NE(IpAddress::Parse("203.0.113.10"), IpAddress::Parse("::203.0.113.10")) << "not mapped";
}

TEST(IpAddress, WhatIsNoAddressGivesNone) {
    for (const char* text : {"",
                             "203.0.113",
                             "203.0.113.10.1",
                             "203.0.113.256",
                             "203.0.113.010",
                             "203.00.113.10",
                             "203.0.113.1x",
                             " 203.0.113.10",
                             "203.0.113.10 ",
                             "+1.2.3.4",
                             "1.2.3.-4",
                             "1..2.3",
                             "0x1.2.3.4",
                             "1:2:3:4:5:6:7",
                             "1:2:3:4:5:6:7:8:9",
                             "1::2::3",
                             ":1:2:3:4:5:6:7",
                             "1:2:3:4:5:6:7:",
                             "12345::",
                             "g::1",
                             "1:2:3:4:5:6:7::8",
                             "::ffff:203.0.113",
                             "1.2.3.4::",
                             "fe80::1%eth0",
                             "[::1]",
                             "good",
                             "nochg"}) {
        EXPECT_FALSE(IpAddress::Parse(text)) << text;
    }
}

// The edges of every block that no provider may publish, and the documentation blocks, which tests
// use as public addresses.
TEST(IpAddress, IsPublicUnlessItLiesInABlockThatTheInternetCannotReach) {
    const std::vector<std::pair<const char*, bool>> cases{
        {"0.0.0.0", false},
        {"0.255.255.255", false},
        {"1.0.0.0", true},
        {"9.255.255.255", true},
        {"10.0.0.0", false},
        {"10.255.255.255", false},
        {"11.0.0.0", true},
        {"100.63.255.255", true},
        {"100.64.0.0", false},
        {"100.127.255.255", false},
        {"100.128.0.0", true},
        {"126.255.255.255", true},
        {"127.0.0.0", false},
        {"127.0.1.1", false},
        {"127.255.255.255", false},
        {"128.0.0.0", true},
        {"169.253.255.255", true},
        {"169.254.0.0", false},
        {"169.254.255.255", false},
        {"169.255.0.0", true},
        {"172.15.255.255", true},
        {"172.16.0.0", false},
        {"172.31.255.255", false},
        {"172.32.0.0", true},
        {"192.167.255.255", true},
        {"192.168.0.0", false},
        {"192.168.255.255", false},
        {"192.169.0.0", true},
        {"192.0.2.0", true},
        {"192.0.2.255", true},
        {"198.51.100.7", true},
        {"203.0.113.255", true},
        {"223.255.255.255", true},
        {"224.0.0.0", false},
        {"255.255.255.255", false},
        {"::ffff:192.168.1.20", false},
        {"::ffff:203.0.113.7", true},
        {"::", false},
        {"::1", false},
        {"::2", true},
        {"fe80::1", false},
        {"febf::1", false},
        {"fec0::1", false},
        {"fc00::1", false},
        {"fdff::1", false},
        {"fe00::1", true},
        {"ff02::1", false},
        {"2001:db8::1", true},
        {"2a00:1450::1", true},
    };
    for (const auto& [text, isPublic] : cases) {
        const auto address = IpAddress::Parse(text);
        ASSERT_TRUE(address) << text;
        EXPECT_EQ(address->IsPublic(), isPublic) << text;
    }
}

} // namespace
} // namespace quorvik::test
