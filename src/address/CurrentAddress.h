#pragma once

#include "address/OvInternetDetect.h"

#include <cstdint>
#include <functional>
#include <string>

namespace quorvik {

// The address the update cycle works with, chosen by the connection type: 0 (dial-up) takes the
// detector's IP, with no address given as kNoAddress; 1 (cable/DSL) takes the host name's address
// unchanged, the empty text of a failed lookup included; any other type gives the empty text and
// consults neither source.
std::string SelectCurrentAddress(std::uint8_t connectionType, const TOvInternetDetect& detector,
                                 const std::function<std::string()>& localHostAddress);

} // namespace quorvik
