/*
 * Checks the text made from a clock's local time, month names and time separator. Each case fills
 * a fresh fake clock and compares the whole result, so neither the machine's time nor its locale
 * plays a part.
 */
#include "settings/LastUpdateFormat.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <array>

namespace quorvik::test {
namespace {

constexpr FakeClock::MonthNames kEnglish = FakeClock::kEnglishMonths;
constexpr FakeClock::MonthNames kFinnish = {"tammi", "helmi", "maalis", "huhti", "touko",  "kesä",
                                            "heinä", "elo",   "syys",   "loka",  "marras", "joulu"};

TEST(LastUpdateFormatTest, FormatsMonthDayYearAndTwentyFourHourTime) {
    struct Case {
        platform::LocalDateTime now;
        std::array<const char*, 12> months;
        const char* separator;
        const char* expected;
    };
    // Padding differs by field: the day has none (9 stays "9"), hour and minute take two digits (9
    // and 5 give "09.05"), and the year takes four (999 gives "0999").
    const Case cases[] = {
        {{2003, 3, 5, 14, 7}, kEnglish, ":", "Mar 5 2003 14:07"},
        {{2026, 12, 31, 0, 0}, kEnglish, ":", "Dec 31 2026 00:00"},
        {{2026, 1, 9, 23, 59}, kEnglish, ":", "Jan 9 2026 23:59"},
        {{2024, 7, 15, 9, 5}, kFinnish, ".", "heinä 15 2024 09.05"},
        {{999, 2, 1, 1, 1}, kEnglish, ":", "Feb 1 0999 01:01"},
    };
    for (const Case& each : cases) {
        FakeClock clock;
        clock.now = each.now;
        clock.months = each.months;
        clock.separator = each.separator;
        EXPECT_EQ(FormatLastUpdate(clock), each.expected);
    }
}

} // namespace
} // namespace quorvik::test
