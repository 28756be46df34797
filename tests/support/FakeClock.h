#pragma once

#include "platform/Clock.h"

#include <array>
#include <string>

namespace quorvik::test {

// A wall clock that stands still unless the test moves it, with English regional settings unless
// the test gives others.
class FakeClock : public platform::IClock {
public:
    using MonthNames = std::array<const char*, 12>;
    static constexpr MonthNames kEnglishMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

    platform::LocalDateTime Now() const override { return now; }
    std::string AbbreviatedMonthName(int month) const override {
        return (month >= 1 && month <= 12) ? months[static_cast<std::size_t>(month - 1)] : "";
    }
    std::string TimeSeparator() const override { return separator; }

    platform::LocalDateTime now{2003, 3, 5, 14, 7};
    MonthNames months = kEnglishMonths;
    std::string separator = ":";
};

} // namespace quorvik::test
