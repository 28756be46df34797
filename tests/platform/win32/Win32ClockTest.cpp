// The clock and the user's regional settings on Windows.

#include "platform/win32/Win32Clock.h"

#include "settings/LastUpdateFormat.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace quorvik::test {
namespace {

TEST(Win32ClockTest, GivesTheLocalTimeAndTheUsersMonthNamesAndSeparator) {
    win32::Win32Clock clock;
    SYSTEMTIME system{};
    GetLocalTime(&system);
    const platform::LocalDateTime now = clock.Now();
    EXPECT_EQ(now.year, system.wYear);
    EXPECT_EQ(now.month, system.wMonth);
    EXPECT_GE(now.hour, 0);
    EXPECT_LE(now.hour, 23);

    // The test runs in the English (United States) locale.
    EXPECT_EQ(clock.AbbreviatedMonthName(3), "Mar");
    EXPECT_EQ(clock.AbbreviatedMonthName(12), "Dec");
    EXPECT_EQ(clock.AbbreviatedMonthName(0), "");
    EXPECT_EQ(clock.AbbreviatedMonthName(13), "");
    EXPECT_EQ(clock.TimeSeparator(), ":");
    // "mmm d yyyy hh:nn" in those settings.
    const std::string stamp = FormatLastUpdate(clock);
    EXPECT_TRUE(stamp.starts_with(clock.AbbreviatedMonthName(now.month) + " ")) << stamp;
    EXPECT_EQ(stamp[stamp.size() - 3], ':') << stamp;
}

} // namespace
} // namespace quorvik::test
