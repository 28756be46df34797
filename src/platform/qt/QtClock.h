#pragma once

#include "platform/Clock.h"

#include <QLocale>

namespace quorvik::qt {

// Local time, with month names and the time separator of the user's regional settings.
class QtClock : public platform::IClock {
public:
    platform::LocalDateTime Now() const override;
    std::string AbbreviatedMonthName(int month) const override;
    std::string TimeSeparator() const override;
};

// What a locale puts between the hour and the minute in its short time format; ":" when the
// format has no hour followed by a minute.
std::string TimeSeparatorOf(const QLocale& locale);

// The locale's short name of the month (1 to 12); empty outside that range.
std::string AbbreviatedMonthNameOf(const QLocale& locale, int month);

} // namespace quorvik::qt
