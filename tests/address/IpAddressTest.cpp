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

} // namespace
} // namespace quorvik::test
