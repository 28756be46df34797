#pragma once

#include <string>
#include <string_view>

namespace quorvik {

// The provider that a host's "protocol" value names, as the user knows it ("dyndns2", "Dynu"); empty
// for the built-in service and for a value that names no protocol of this build.
std::string ProviderDisplayName(std::string_view protocolValue);

} // namespace quorvik
