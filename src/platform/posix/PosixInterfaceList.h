#pragma once

#include "platform/HostAddresses.h"

#include <ifaddrs.h>

#include <vector>

namespace quorvik::posix {

// The IPv4 entries of an interface list as getifaddrs returns it, in its order, with each
// interface's up and loopback flags.
std::vector<platform::InterfaceAddress> InterfaceIPv4From(const ifaddrs* interfaces);

// The same for the kernel's list at the moment of the call; empty when it cannot be read.
std::vector<platform::InterfaceAddress> ReadInterfaceIPv4();

} // namespace quorvik::posix
