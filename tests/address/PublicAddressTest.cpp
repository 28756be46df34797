// What a check-IP service's reply gives as the public address, for replies as services write them
// and as a hostile or careless one might.

#include "address/PublicAddress.h"
#include "address/HostIpv6Address.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quorvik::test {
namespace {

struct ReplyCase {
    const char* name;
    std::string body;
    std::string address; // empty: refused
    std::string refusal;
    friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class PublicAddressTest : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(PublicAddressTest, ReadsTheOnePublicAddressOrSaysWhyNot) {
    const CheckIpReading reading = ReadCheckIpReply(GetParam().body);
    EXPECT_EQ(reading.address ? DottedQuad(*reading.address) : "", GetParam().address);
    EXPECT_EQ(reading.refusal, GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PublicAddressTest,
    ::testing::Values(
        // One address, however often it stands there: read as it always was.
        ReplyCase{"PlainText", "203.0.113.9\n", "203.0.113.9", ""},
        ReplyCase{"Repeated", "<title>203.0.113.9</title><p>You are 203.0.113.9</p>", "203.0.113.9", ""},
        ReplyCase{"HtmlPage",
                  "<html><head><title>Current IP Check</title></head><body>Current IP Address: 198.51.100.4</body>"
                  "</html>",
                  "198.51.100.4", ""},

        // A label names the address, whatever other numbers the page holds.
        ReplyCase{"ServerBuildBeforeTheLabel", "Server 1.0.0.0 build; Current IP Address: 198.51.100.20",
                  "198.51.100.20", ""},
        ReplyCase{"LabelInAnyLetterCaseAndWithIs", "node 1.0.0.7 says: YOUR IP ADDRESS IS 198.51.100.21",
                  "198.51.100.21", ""},
        ReplyCase{"LabelAcrossMarkup", "<tr><td>1.1.1.1</td><td>IP</td><td><b>198.51.100.22</b></td></tr>",
                  "198.51.100.22", ""},
        ReplyCase{"JsonKey", R"({"ip":"198.51.100.23","resolver":"1.1.1.1"})", "198.51.100.23", ""},
        ReplyCase{"TellingLabelBeforeBareIp", "Server IP: 198.51.100.1\nYour IP: 203.0.113.24", "203.0.113.24", ""},
        ReplyCase{"PrivateLabelledAddressIsPassedOver", "Router IP: 192.168.1.1, Public IP: 203.0.113.25",
                  "203.0.113.25", ""},

        // Several answers that could each be meant: none is taken.
        ReplyCase{"TwoPublicAddressesWithoutLabel", "1.0.0.0 203.0.113.9", "", "More than one address"},
        ReplyCase{"TwoEquallyLabelledAddresses", "Current IP: 198.51.100.1 Current IP: 203.0.113.9", "",
                  "More than one address"},
        ReplyCase{"WordsThatOnlyHoldIpAreNoLabel", "Ship 198.51.100.1 zip: 203.0.113.9", "", "More than one address"},
        ReplyCase{"OnePublicAmongPrivateOnes", "via 10.0.0.1 and 192.168.1.1: 203.0.113.26", "203.0.113.26", ""},

        // Leading zeros: octal to some readers, decimal to others.
        ReplyCase{"LeadingZeros", "011.022.033.044", "", "Leading zeros in an address: 011.022.033.044"},
        ReplyCase{"OneLeadingZero", "IP Address: 203.0.113.09", "", "Leading zeros in an address: 203.0.113.09"},
        ReplyCase{"LeadingZerosOutsideTheLabelledAddress", "build 001.002.003.004; IP: 203.0.113.27", "203.0.113.27",
                  ""},

        // Nothing usable.
        ReplyCase{"NoQuad", "version 1.2.3 of 999.1.1.1 and 1.2.3.4.5", "", "No address in the reply"},
        ReplyCase{"Empty", "", "", "No address in the reply"},
        ReplyCase{"PrivateOnly", "192.168.1.20", "", "Not a public address: 192.168.1.20"},
        ReplyCase{"LabelledPrivateOnly", "Build 203.0.113.1 Your IP: 100.64.0.1", "",
                  "Not a public address: 100.64.0.1"}),
    [](const auto& info) { return std::string(info.param.name); });

struct Ipv6ReplyCase {
    const char* name;
    std::string body;
    std::string address; // empty: refused
    std::string refusal;
    friend void PrintTo(const Ipv6ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class PublicIpv6AddressTest : public ::testing::TestWithParam<Ipv6ReplyCase> {};

TEST_P(PublicIpv6AddressTest, ReadsTheOneGlobalIpv6AddressOrSaysWhyNot) {
    const CheckIp6Reading reading = ReadCheckIp6Reply(GetParam().body);
    EXPECT_EQ(reading.address ? Ipv6Text(*reading.address) : "", GetParam().address);
    EXPECT_EQ(reading.refusal, GetParam().refusal);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, PublicIpv6AddressTest,
    ::testing::Values(
        Ipv6ReplyCase{"PlainText", "2001:db8:1::9\n", "2001:db8:1::9", ""},
        Ipv6ReplyCase{"UpperCaseAndFullLength", "2001:0DB8:0001:0000:0000:0000:0000:0009", "2001:db8:1::9", ""},
        Ipv6ReplyCase{"SentenceStop", "Your address is 2001:db8:1::9.", "2001:db8:1::9", ""},
        Ipv6ReplyCase{"Repeated", "<title>2001:db8:1::9</title><p>2001:DB8:1:0::9</p>", "2001:db8:1::9", ""},
        Ipv6ReplyCase{"JsonKey", R"({"ip":"2001:db8:1::9","resolver":"2001:db8:53::1"})", "2001:db8:1::9", ""},
        Ipv6ReplyCase{"Labelled", "Server 2001:db8:ffff::1 build; Current IP Address: 2001:db8:1::9", "2001:db8:1::9",
                      ""},
        Ipv6ReplyCase{"Ipv6Label", "<td>Gateway</td><td>2001:db8::1</td><td>IPv6 Address</td><td>2001:db8:1::9</td>",
                      "2001:db8:1::9", ""},
        Ipv6ReplyCase{"Bracketed", "[2001:db8:1::9]:443", "2001:db8:1::9", ""},
        Ipv6ReplyCase{"OneGlobalAmongOthers", "fe80::1 fd00::2 2001:db8:1::9", "2001:db8:1::9", ""},
        Ipv6ReplyCase{"TwoGlobal", "2001:db8:1::9 2001:db8:1::a", "", "More than one address"},
        Ipv6ReplyCase{"WordsAndTimesAreNoAddress", "at 12:30:45 on deadbeef:cafe", "", "No IPv6 address in the reply"},
        Ipv6ReplyCase{"PartOfAWord", "x2001:db8:1::9", "", "No IPv6 address in the reply"},
        Ipv6ReplyCase{"Empty", "", "", "No IPv6 address in the reply"},
        Ipv6ReplyCase{"AnIpv4Answer", "203.0.113.9", "", "Not an IPv6 address: 203.0.113.9"},
        Ipv6ReplyCase{"MappedIsIpv4", "::ffff:203.0.113.9", "", "Not an IPv6 address: 203.0.113.9"},
        Ipv6ReplyCase{"LinkLocal", "fe80::1c2d:3e4f:5a6b:7c8d", "",
                      "Not a global IPv6 address: fe80::1c2d:3e4f:5a6b:7c8d"},
        Ipv6ReplyCase{"UniqueLocal", "fd12:3456::1", "", "Not a global IPv6 address: fd12:3456::1"},
        Ipv6ReplyCase{"Teredo", "2001:0:53aa:64c::1", "", "Not a global IPv6 address: 2001:0:53aa:64c::1"},
        Ipv6ReplyCase{"SixToFour", "2002:cb00:710a::1", "", "Not a global IPv6 address: 2002:cb00:710a::1"},
        Ipv6ReplyCase{"Loopback", "Your IP: ::1", "", "Not a global IPv6 address: ::1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PublicIpv4Test, RefusesEveryBlockThatNoRouterFacesTheInternetWith) {
    using A = std::array<std::uint8_t, 4>;
    for (const A refused :
         {A{0, 1, 2, 3}, A{10, 0, 0, 1}, A{172, 16, 0, 1}, A{172, 31, 255, 255}, A{192, 168, 0, 1}, A{100, 64, 0, 1},
          A{100, 127, 255, 255}, A{127, 0, 0, 2}, A{169, 254, 1, 1}, A{224, 0, 0, 1}, A{255, 255, 255, 255}}) {
        EXPECT_FALSE(IsPublicIpv4(refused)) << DottedQuad(refused);
    }
    for (const A used : {A{1, 0, 0, 0}, A{172, 15, 0, 1}, A{172, 32, 0, 1}, A{100, 63, 0, 1}, A{100, 128, 0, 1},
                         A{203, 0, 113, 9}, A{223, 255, 255, 255}}) {
        EXPECT_TRUE(IsPublicIpv4(used)) << DottedQuad(used);
    }
}

} // namespace
} // namespace quorvik::test
