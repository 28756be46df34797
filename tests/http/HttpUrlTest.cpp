// Reading an absolute http or https URL, and a redirect's target from it.

#include "http/HttpUrl.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace quorvik::test {
namespace {

struct LocationCase {
    const char* name;
    friend void PrintTo(const LocationCase& c, std::ostream* os) { *os << c.name; }
    const char* location;
    std::optional<std::string> target;
};

class ResolveLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(ResolveLocationTest, ResolvesAgainstTheCurrentUrl) {
    const auto base = ParseHttpUrl("http://service.test:81/cgi-bin/cgi_updateip.exe?username=a");
    ASSERT_TRUE(base);
    const auto target = ResolveLocation(*base, GetParam().location);
    if (!GetParam().target) {
        EXPECT_FALSE(target) << target->Text();
    } else {
        ASSERT_TRUE(target);
        EXPECT_EQ(target->Text(), *GetParam().target);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Locations, ResolveLocationTest,
    ::testing::Values(LocationCase{"Absolute", "https://other.test/x?y=1", "https://other.test/x?y=1"},
                      LocationCase{"SchemeInUpperCase", "HTTP://other.test:82", "http://other.test:82/"},
                      LocationCase{"SchemeRelative", "//other.test/x", "http://other.test/x"},
                      LocationCase{"PathAbsolute", "/second?a=1", "http://service.test:81/second?a=1"},
                      LocationCase{"QueryOnly", "?b=2", "http://service.test:81/cgi-bin/cgi_updateip.exe?b=2"},
                      LocationCase{"RelativeToFolder", "next.exe?c=3", "http://service.test:81/cgi-bin/next.exe?c=3"},
                      LocationCase{"FragmentDropped", "/x#part", "http://service.test:81/x"},
                      LocationCase{"IPv6Literal", "http://[::1]:8080/x", "http://[::1]:8080/x"},
                      LocationCase{"Empty", "", std::nullopt},
                      LocationCase{"OtherScheme", "ftp://other.test/x", std::nullopt},
                      LocationCase{"OpaqueScheme", "mailto:someone@other.test", std::nullopt},
                      LocationCase{"Credentials", "http://user:secret@other.test/", std::nullopt},
                      LocationCase{"Blank", "/a b", std::nullopt}, LocationCase{"ControlByte", "/a\x01", std::nullopt},
                      LocationCase{"BadPort", "http://other.test:99999/", std::nullopt},
                      LocationCase{"BadHostByte", "http://other!test/", std::nullopt},
                      LocationCase{"NoHost", "http:///x", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// What goes to the resolver must be a name or an address, not something that a resolver or a
// TLS name check would read in a way of its own.
TEST(ParseHttpUrlTest, TakesOnlyHostNamesAndAddresses) {
    const std::pair<const char*, bool> cases[] = {
        {"members.test", true},
        {"Members.Dyn-DNS.test", true},
        {"localhost", true},
        {"3com.example", true},
        {"xn--bcher-kva.example", true},
        {"127.0.0.1", true},
        {"0.0.0.0", true},
        {"[::1]", true},
        {"[2001:db8::8:800:200c:417a]", true},
        {"[1:2:3:4:5:6:7:8]", true},
        {"[::ffff:192.0.2.1]", true},
        {"[fe80::]", true},
        {"[::]", true},
        {"[.]", false},
        {"[]", false},
        {"[:]", false},
        {"[:::]", false},
        {"[1::2::3]", false},
        {"[1:2:3:4:5:6:7]", false},
        {"[1:2:3:4:5:6:7:8:9]", false},
        {"[1:2:3:4:5:6:7::8]", false},
        {"[12345::1]", false},
        {"[1:]", false},
        {"[::1.2.3]", false},
        {"[1.2.3.4::1]", false},
        {"[::1%25eth0]", false},
        {".", false},
        {"a..test", false},
        {".members.test", false},
        {"members.test.", false},
        {"-members.test", false},
        {"members-.test", false},
        {"under_score.test", false},
        {"1.2.3", false},
        {"256.1.1.1", false},
        {"1.2.3.4.5", false},
        {"010.0.0.1", false},
        {"0x7f000001", false},
        {"2130706433", false},
    };
    for (const auto& [host, accepted] : cases) {
        const auto url = ParseHttpUrl(std::string("http://") + host + ":21080/x");
        EXPECT_EQ(url.has_value(), accepted) << host;
        if (url) {
            EXPECT_EQ(url->host, host);
        }
    }
    EXPECT_TRUE(ParseHttpUrl("http://" + std::string(63, 'a') + ".test/"));
    EXPECT_FALSE(ParseHttpUrl("http://" + std::string(64, 'a') + ".test/"));
}

} // namespace
} // namespace quorvik::test
