#pragma once

#include <string_view>

namespace quorvik {

// True when a section of that name, once written, is listed with exactly that name again: the host
// commands refuse names that the settings file cannot hold unchanged.
bool SectionNameRoundTrips(std::string_view name);

} // namespace quorvik
