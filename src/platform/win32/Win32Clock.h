#pragma once

#include "platform/Clock.h"

namespace quorvik::win32 {

// Local time and the user's regional settings as the system keeps them (the user's locale, which
// the user may have changed from the language's own: month names and time separator included).
class Win32Clock : public platform::IClock {
public:
    platform::LocalDateTime Now() const override;
    // UTF-8; empty for a month outside 1 to 12.
    std::string AbbreviatedMonthName(int month) const override;
    // ":" where the locale gives none.
    std::string TimeSeparator() const override;
};

} // namespace quorvik::win32
