#pragma once

#include "platform/Clock.h"

#include <array>
#include <string>

namespace quorvik::test {

// A wall clock that stands still unless the test moves it, with English regional settings.
class FakeClock : public platform::IClock {
public:
    platform::LocalDateTime Now() const override { return now; }
    std::string AbbreviatedMonthName(int month) const override {
        static const std::array<const char*, 12> names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        return (month >= 1 && month <= 12) ? names[static_cast<std::size_t>(month - 1)] : "";
    }
    std::string TimeSeparator() const override { return separator; }

    platform::LocalDateTime now{2003, 3, 5, 14, 7};
    std::string separator = ":";
};

} // namespace quorvik::test
