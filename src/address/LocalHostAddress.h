#pragma once

#include "platform/HostAddresses.h"

#include <string>

namespace quorvik {

// This machine's address as its own host name gives it: the last IPv4 address the resolver lists for
// the name, as dotted-quad text. Loopback addresses are passed over, since many systems map their own
// name to 127.0.1.1; when the name gives nothing else, the addresses of the interfaces that are up
// and not loopback stand in, the last of them winning again. The empty text when the host name
// cannot be had, when it does not resolve, or when no address is left. Nothing is kept between calls.
std::string GetLocalHostAddress(platform::IHostAddresses& host);

} // namespace quorvik
