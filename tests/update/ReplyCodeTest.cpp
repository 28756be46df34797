#include "update/protocols/BuiltInProtocol.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace quorvik::test {
namespace {

struct ReplyCodeCase {
    const char* name;
    friend void PrintTo(const ReplyCodeCase& c, std::ostream* os) { *os << c.name; }
    std::string body;
    std::string code;
};

class ExtractReplyCodeTest : public ::testing::TestWithParam<ReplyCodeCase> {};

TEST_P(ExtractReplyCodeTest, ReadsFirstFourPrintableCharactersOutsideMarkup) {
    EXPECT_EQ(ExtractReplyCode(GetParam().body), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Bodies, ExtractReplyCodeTest,
    ::testing::Values(ReplyCodeCase{"HtmlPageWith1015", "<html><body><p>1015</p></body></html>\r\n", "1015"},
                      ReplyCodeCase{"DigitsSplitByBlanksAndLineEnds", "1 0\r\n1\t 5", "1015"},
                      ReplyCodeCase{"TagBetweenDigits", "10<b>14</b>", "1014"},
                      ReplyCodeCase{"CodeFollowedByText", "1002 bad password for this host", "1002"},
                      ReplyCodeCase{"StartsWithHost", "<p>Host updated to 10.0.0.7</p>", "Host"},
                      ReplyCodeCase{"Ok", "OK", "OK"}, ReplyCodeCase{"Empty", "", ""},
                      ReplyCodeCase{"AllMarkupAndBlanks", "<html> <head></head>\r\n<body> </body></html>", ""},
                      ReplyCodeCase{"UnclosedTagBefore1015", "<p 1015", ""},
                      ReplyCodeCase{"TitleBeforeCode",
                                    "<html><head><title>Result</title></head><body>1015</body></html>", "Resu"},
                      ReplyCodeCase{"HighBytesNeverCount",
                                    "\xC3\xA9"
                                    "1\x80"
                                    "0\xFF"
                                    "15",
                                    "1015"},
                      ReplyCodeCase{"DeleteAndControlBytesNeverCount",
                                    std::string("\x7F\x01"
                                                "10\0"
                                                "15",
                                                7),
                                    "1015"},
                      ReplyCodeCase{"StrayClosingBracketIsDropped", ">10>15", "1015"},
                      ReplyCodeCase{"NestedOpeningBracketNeedsOneClose", "<a <b> 1015", "1015"},
                      ReplyCodeCase{"OnlyFourCharactersKept", "Hostname", "Host"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvik::test
