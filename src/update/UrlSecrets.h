#pragma once

#include <string>
#include <string_view>

namespace quorvik {

// What stands in a shown URL where a secret was.
inline constexpr std::string_view kSecretMask = "***";

// The URL as it may be shown: every occurrence of the secret replaced by kSecretMask, whether it
// stands there raw, percent-encoded in upper- or lower-case hex, or in any mixture of the two (a
// URL built by hand may encode only some bytes, and a blank may stand as "+"). A provider that
// takes a token in its path or query would otherwise show it on the Debug page with every URL.
// An empty secret masks nothing.
std::string MaskSecretInUrl(std::string_view url, std::string_view secret);

} // namespace quorvik
