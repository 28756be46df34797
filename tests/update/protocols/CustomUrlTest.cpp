#include "update/protocols/CustomUrl.h"

#include "http/HttpUrl.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quorvik::test {
namespace {

const CustomUrlValues kPlain{"home.example.net", "alice", "s3cret", "192.0.2.7"};

struct ExpandCase {
    const char* name;
    friend void PrintTo(const ExpandCase& c, std::ostream* os) { *os << c.name; }
    const char* urlTemplate;
    CustomUrlValues values;
    const char* url;
};

class ExpandCustomUrlTest : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(ExpandCustomUrlTest, FillsEachPlaceholderEncoded) {
    const CustomUrl expanded = ExpandCustomUrl(GetParam().urlTemplate, GetParam().values);
    EXPECT_EQ(expanded.problem, "");
    EXPECT_EQ(expanded.url, GetParam().url);
}

INSTANTIATE_TEST_SUITE_P(
    Templates, ExpandCustomUrlTest,
    ::testing::Values(ExpandCase{"AllFour", "https://dyn.example/update?h=%h&u=%u&p=%p&ip=%i", kPlain,
                                 "https://dyn.example/update?h=home.example.net&u=alice&p=s3cret&ip=192.0.2.7"},
                      ExpandCase{"InThePathAndTwice", "http://dyn.example:8080/u/%p/?ip=%i&again=%p", kPlain,
                                 "http://dyn.example:8080/u/s3cret/?ip=192.0.2.7&again=s3cret"},
                      ExpandCase{"ValuesCannotAddKeysOrEndThePath",
                                 "https://dyn.example/u/%p?h=%h",
                                 {"a&ip=6.6.6.6", "", "../x/?y=1#z", ""},
                                 "https://dyn.example/u/..%2Fx%2F%3Fy%3D1%23z?h=a%26ip%3D6.6.6.6"},
                      ExpandCase{"LoginWithAtAndColon",
                                 "https://dyn.example/?u=%u",
                                 {"", "me@example.com:x", "", ""},
                                 "https://dyn.example/?u=me%40example.com%3Ax"},
                      ExpandCase{"Ipv6Address",
                                 "https://dyn.example/?ip=%i",
                                 {"", "", "", "2001:db8::1"},
                                 "https://dyn.example/?ip=2001%3Adb8%3A%3A1"},
                      ExpandCase{"NoAddressLeavesTheValueEmpty",
                                 "https://dyn.example/?h=%h&ip=%i",
                                 {"h.example", "", "", ""},
                                 "https://dyn.example/?h=h.example&ip="},
                      ExpandCase{"PercentSignItself", "https://dyn.example/?rate=50%%&x=%%p", kPlain,
                                 "https://dyn.example/?rate=50%25&x=%25p"},
                      ExpandCase{"AlreadyEncodedStaysAsWritten", "https://dyn.example/a%2Fb?q=%41%2f%e9", kPlain,
                                 "https://dyn.example/a%2Fb?q=%41%2f%e9"},
                      ExpandCase{"HttpsWhenNoScheme", "dyn.example/nic?h=%h", kPlain,
                                 "https://dyn.example/nic?h=home.example.net"},
                      ExpandCase{"QueryRightAfterTheHost", "https://dyn.example?h=%h", kPlain,
                                 "https://dyn.example?h=home.example.net"}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
    std::string urlTemplate;
    std::string problem;
};

class RefusedTemplateTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedTemplateTest, SaysWhyAndFillsNothing) {
    EXPECT_EQ(CustomUrlProblem(GetParam().urlTemplate), GetParam().problem);
    const CustomUrl expanded = ExpandCustomUrl(GetParam().urlTemplate, kPlain);
    EXPECT_EQ(expanded.problem, GetParam().problem);
    EXPECT_EQ(expanded.url, "");
}

const std::string kBeforeThePath = " before the path (a value must not choose the server)";
const std::string kKnown = " (%h %u %p %i %6, %% or % and two hex digits)";

INSTANTIATE_TEST_SUITE_P(
    Templates, RefusedTemplateTest,
    ::testing::Values(
        RefusedCase{"HostIsAPlaceholder", "https://%h/update", "Placeholder %h" + kBeforeThePath},
        RefusedCase{"HostEndsInAPlaceholder", "https://dyn.example.%u/", "Placeholder %u" + kBeforeThePath},
        RefusedCase{"PortIsAPlaceholder", "https://dyn.example:%i/", "Placeholder %i" + kBeforeThePath},
        RefusedCase{"CredentialsBeforeTheHost", "https://%u:%p@dyn.example/", "Placeholder %u" + kBeforeThePath},
        RefusedCase{"HostOfAnUnschemedTemplate", "%h/nic/update", "Placeholder %h" + kBeforeThePath},
        RefusedCase{"EncodedByteInTheHost", "https://dyn.example%2F.evil.example/", "Not a host name and port"},
        RefusedCase{"WrittenCredentials", "https://alice:pw@dyn.example/?h=%h",
                    "Has a login or password before the host"},
        RefusedCase{"UnknownLetter", "https://dyn.example/?h=%x", "Unknown placeholder %x" + kKnown},
        RefusedCase{"UpperCasePlaceholder", "https://dyn.example/?p=%P", "Unknown placeholder %P" + kKnown},
        RefusedCase{"OneHexDigit", "https://dyn.example/?h=%4g", "Unknown placeholder %4" + kKnown},
        RefusedCase{"LonePercentAtTheEnd", "https://dyn.example/?h=%", "Ends in a lone %" + kKnown},
        RefusedCase{"OtherScheme", "ftp://dyn.example/%h", "Not http:// or https://"},
        RefusedCase{"BadHost", "https://dyn_example/?h=%h", "Not a host name and port"},
        RefusedCase{"BadPort", "https://dyn.example:70000/?h=%h", "Not a host name and port"},
        RefusedCase{"Blank", "https://dyn.example/?h=%h &x", "Has blanks"},
        RefusedCase{"CommentAfterTheValue", "https://dyn.example/?h=%h ; mine",
                    "Looks like a comment after the value (comments go on lines of their own)"},
        RefusedCase{"NonAscii", "https://dyn.example/?h=%h&x=\xC3\xA9", "Has bytes that a URL cannot carry"},
        RefusedCase{"ControlByte", "https://dyn.example/?h=%h\r\nX:y", "Has bytes that a URL cannot carry"},
        RefusedCase{"Empty", "", "No URL"}),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the values hold, the request goes to the template's host, on its path.
TEST(ExpandCustomUrlTest, NoValueMovesTheRequest) {
    const std::string hostile[] = {
        "evil.example/", "@evil.example",       "x#", "?a=1&b=2", "%2F%%", "\r\nHost: evil", "..",
        "\xC3\xA9 \x01", std::string("a\0b", 3)};
    for (const std::string& value : hostile) {
        for (const CustomUrlValues& values : {CustomUrlValues{value, "", "", ""}, CustomUrlValues{"", value, "", ""},
                                              CustomUrlValues{"", "", value, ""}, CustomUrlValues{"", "", "", value}}) {
            const CustomUrl expanded = ExpandCustomUrl("https://dyn.example:8443/u/%p/nic?h=%h&u=%u&ip=%i", values);
            ASSERT_TRUE(expanded.Usable()) << expanded.problem;
            const auto url = ParseHttpUrl(expanded.url);
            ASSERT_TRUE(url) << expanded.url;
            EXPECT_EQ(url->host, "dyn.example") << expanded.url;
            EXPECT_EQ(url->port, "8443") << expanded.url;
            EXPECT_EQ(url->pathAndQuery.substr(0, 3), "/u/") << expanded.url;
            EXPECT_EQ(url->pathAndQuery.find('#'), std::string::npos) << expanded.url;
            EXPECT_EQ(url->Text(), expanded.url);
        }
    }
}

TEST(ReadCustomReplyTest, ConfirmsOnlyA2xxThatHoldsTheSuccessText) {
    struct Case {
        int status;
        const char* body;
        const char* successText;
        CustomReplyOutcome outcome;
    };
    const Case cases[] = {
        {200, "anything", "", CustomReplyOutcome::Confirmed},
        {204, "", "", CustomReplyOutcome::Confirmed},
        {299, "", "", CustomReplyOutcome::Confirmed},
        {200, "status: updated 192.0.2.7\n", "updated", CustomReplyOutcome::Confirmed},
        {200, "UPDATED", "updated", CustomReplyOutcome::SuccessTextMissing},
        {200, "", "updated", CustomReplyOutcome::SuccessTextMissing},
        {200, "error: bad host", "OK", CustomReplyOutcome::SuccessTextMissing},
        // A refusal stays one even when the page happens to hold the text.
        {401, "updated", "updated", CustomReplyOutcome::InvalidPassword},
        {403, "", "", CustomReplyOutcome::InvalidPassword},
        {500, "updated", "updated", CustomReplyOutcome::HttpError},
        {404, "", "", CustomReplyOutcome::HttpError},
        {429, "", "", CustomReplyOutcome::HttpError},
        {199, "updated", "", CustomReplyOutcome::HttpError},
        {0, "updated", "", CustomReplyOutcome::HttpError},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadCustomReply(c.status, c.body, c.successText), c.outcome)
            << c.status << " \"" << c.body << "\" success=" << c.successText;
    }
}

} // namespace
} // namespace quorvik::test
