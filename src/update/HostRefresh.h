#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quorvik {

// A host's forced refresh: its unchanged address sent again `refresh` days after the last update
// that the provider confirmed, for providers that let an idle host expire.
inline constexpr long long kLeastRefreshDays = 1;
// A hundred years: more is as good as never, and a value that a typo made huge is no setting.
inline constexpr long long kMostRefreshDays = 36500;

// The days that a "refresh" value gives: a whole number from kLeastRefreshDays to
// kMostRefreshDays, in decimal digits alone; none for anything else.
std::optional<std::chrono::days> ReadRefreshDays(std::string_view value);

// The moment of a confirmation as "lastconfirmed" keeps it: UTC as "2027-01-04T12:08:25Z", which
// reads back to the second in any locale and any time zone, unlike "lastupdate".
std::string FormatConfirmedAt(std::chrono::seconds sinceEpoch);
// None for text that is not such a moment.
std::optional<std::chrono::seconds> ReadConfirmedAt(std::string_view text);

} // namespace quorvik
