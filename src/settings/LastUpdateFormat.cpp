/*
 * Builds the text from a single clock reading, so that its date and time cannot come from
 * different minutes.
 */
#include "settings/LastUpdateFormat.h"

#include "platform/Clock.h"

#include <cstdio>

namespace quorvik {

namespace {

// Fills with zeros but never cuts: 7 at width 2 gives "07".
std::string Padded(int value, int width) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%0*d", width, value);
    return digits;
}

} // namespace

std::string FormatLastUpdate(const platform::IClock& clock) {
    const platform::LocalDateTime now = clock.Now();
    return clock.AbbreviatedMonthName(now.month) + " " + std::to_string(now.day) + " " + Padded(now.year, 4) + " " +
           Padded(now.hour, 2) + clock.TimeSeparator() + Padded(now.minute, 2);
}

} // namespace quorvik
