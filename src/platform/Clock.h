#pragma once

#include <string>

namespace quorvik::platform {

struct LocalDateTime {
    int year = 0;
    int month = 1; // 1 to 12
    int day = 1;
    int hour = 0; // 0 to 23
    int minute = 0;
};

// Local time and the user's regional settings.
class IClock {
public:
    virtual ~IClock() = default;
    virtual LocalDateTime Now() const = 0;
    virtual std::string AbbreviatedMonthName(int month) const = 0;
    virtual std::string TimeSeparator() const = 0;
};

} // namespace quorvik::platform
