#pragma once

#include <string>

namespace quorvik {

namespace platform {
class IClock;
}

// The local date and time now as "mmm d yyyy hh:nn": the locale's abbreviated month name and
// time separator, for instance "Mar 5 2003 14:07" in English.
std::string FormatLastUpdate(const platform::IClock& clock);

} // namespace quorvik
