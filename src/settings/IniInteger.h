#pragma once

#include <optional>
#include <string_view>

namespace quorvik {

// An integer as the settings file holds it: an optional "+" or "-" and one or more decimal digits,
// nothing else, within the range of int. The text has already been trimmed by the reader.
std::optional<int> ParseIniInteger(std::string_view text);

} // namespace quorvik
