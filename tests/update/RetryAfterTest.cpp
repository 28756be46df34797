#include "update/RetryAfter.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace quorvik::test {
namespace {

using std::chrono::seconds;

constexpr seconds k1994{784111777}; // Sun, 06 Nov 1994 08:49:37 GMT

struct DateCase {
    const char* name;
    std::string text;
    std::optional<seconds> time;
    friend void PrintTo(const DateCase& c, std::ostream* os) { *os << c.name; }
};

class HttpDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(HttpDate, ReadsEachFormServersSendAndNothingElse) {
    EXPECT_EQ(ParseHttpDate(GetParam().text), GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(
    Dates, HttpDate,
    ::testing::Values(DateCase{"ImfFixdate", "Sun, 06 Nov 1994 08:49:37 GMT", k1994},
                      DateCase{"Rfc850", "Sunday, 06-Nov-94 08:49:37 GMT", k1994},
                      DateCase{"Asctime", "Sun Nov  6 08:49:37 1994", k1994},
                      DateCase{"AsctimeTwoDigitDay", "Thu Nov 16 08:49:37 1994", k1994 + seconds(10 * 86400)},
                      DateCase{"Rfc850ThisCentury", "Friday, 01-Mar-24 00:00:00 GMT", seconds(1709251200)},
                      DateCase{"LeapDay", "Thu, 29 Feb 2024 23:59:59 GMT", seconds(1709251199)},
                      DateCase{"LeapSecond", "Sat, 31 Dec 2016 23:59:60 GMT", seconds(1483228799)},
                      DateCase{"NoLeapDay", "Wed, 29 Feb 2023 00:00:00 GMT", std::nullopt},
                      DateCase{"Day32", "Sun, 32 Nov 1994 08:49:37 GMT", std::nullopt},
                      DateCase{"Hour24", "Sun, 06 Nov 1994 24:00:00 GMT", std::nullopt},
                      DateCase{"OtherZone", "Sun, 06 Nov 1994 08:49:37 CET", std::nullopt},
                      DateCase{"MonthInLowerCase", "Sun, 06 nov 1994 08:49:37 GMT", std::nullopt},
                      DateCase{"OneDigitDay", "Sun, 6 Nov 1994 08:49:37 GMT", std::nullopt},
                      DateCase{"Trailing", "Sun, 06 Nov 1994 08:49:37 GMT x", std::nullopt},
                      DateCase{"Cut", "Sun, 06 Nov 1994 08:49", std::nullopt},
                      DateCase{"BeforeTheEpoch", "Thu, 01 Jan 1965 00:00:00 GMT", std::nullopt},
                      DateCase{"Empty", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

struct WaitCase {
    const char* name;
    std::string retryAfter;
    std::string date; // the reply's Date line
    std::optional<seconds> wait;
    friend void PrintTo(const WaitCase& c, std::ostream* os) { *os << c.name; }
};

class RetryAfter : public ::testing::TestWithParam<WaitCase> {};

// The machine's clock is a day behind the server's: only a date without a Date line beside it
// counts from the machine's clock.
TEST_P(RetryAfter, AsksForSecondsOrTheTimeUntilItsDate) {
    EXPECT_EQ(RetryAfterWait(GetParam().retryAfter, GetParam().date, k1994 - seconds(86400)), GetParam().wait);
}

INSTANTIATE_TEST_SUITE_P(
    Values, RetryAfter,
    ::testing::Values(
        WaitCase{"Seconds", "120", "", seconds(120)},
        WaitCase{"SecondsBesideADate", "120", "Sun, 06 Nov 1994 08:49:37 GMT", seconds(120)},
        WaitCase{"Zero", "0", "", seconds(0)},
        WaitCase{"HugeNumber", "99999999999999999999999999", "", seconds(1'000'000'000)},
        WaitCase{"DateAgainstTheReplysDate", "Sun, 06 Nov 1994 08:54:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT",
                 seconds(300)},
        WaitCase{"DateAgainstTheClock", "Sun, 06 Nov 1994 08:54:37 GMT", "", seconds(86400 + 300)},
        WaitCase{"DateBesideAnUnreadableDate", "Sun, 06 Nov 1994 08:54:37 GMT", "yesterday", seconds(86400 + 300)},
        WaitCase{"DatePast", "Sun, 06 Nov 1994 08:44:37 GMT", "Sun, 06 Nov 1994 08:49:37 GMT", seconds(0)},
        WaitCase{"Negative", "-5", "", std::nullopt}, WaitCase{"Fraction", "1.5", "", std::nullopt},
        WaitCase{"Words", "soon", "", std::nullopt}, WaitCase{"Empty", "", "", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quorvik::test
