#include "update/HostRefresh.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace quorvik::test {
namespace {

using namespace std::chrono_literals;

TEST(HostRefresh, TakesAWholeNumberOfDaysFromOneToAHundredYearsAndNothingElse) {
    EXPECT_EQ(ReadRefreshDays("1"), std::chrono::days(1));
    EXPECT_EQ(ReadRefreshDays("30"), std::chrono::days(30));
    EXPECT_EQ(ReadRefreshDays("036500"), std::chrono::days(36500));
    for (const char* value :
         {"", "0", "00", "-3", "+3", "abc", "1.5", "7 ", " 7", "7d", "36501", "99999999999999999999999"}) {
        EXPECT_EQ(ReadRefreshDays(value), std::nullopt) << value;
    }
}

TEST(HostRefresh, AConfirmationsMomentReadsBackToTheSecond) {
    const std::vector<std::pair<std::chrono::seconds, std::string>> cases{
        {0s, "1970-01-01T00:00:00Z"},
        {1'700'000'000s, "2023-11-14T22:13:20Z"},
        {951'782'400s, "2000-02-29T00:00:00Z"},
        {4'102'444'799s, "2099-12-31T23:59:59Z"},
    };
    for (const auto& [moment, text] : cases) {
        EXPECT_EQ(FormatConfirmedAt(moment), text);
        EXPECT_EQ(ReadConfirmedAt(text), moment) << text;
    }
    for (const char* text : {"", "Mar 5 2003 14:07", "2023-11-14 22:13:20Z", "2023-11-14T22:13:20",
                             "2023-02-29T00:00:00Z", "2023-13-01T00:00:00Z", "2023-11-14T24:00:00Z",
                             "2023-11-14T22:60:00Z", "2023-11-14T22:13:2xZ", "+023-11-14T22:13:20Z"}) {
        EXPECT_EQ(ReadConfirmedAt(text), std::nullopt) << text;
    }
}

} // namespace
} // namespace quorvik::test
