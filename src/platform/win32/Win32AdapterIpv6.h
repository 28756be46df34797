#pragma once

#include "platform/HostAddresses.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <iphlpapi.h>

#include <vector>

namespace quorvik::win32 {

// The IPv6 addresses of an adapter list as GetAdaptersAddresses gives it, in the words above the
// backends. The list names no temporary (privacy) address, and with random identifiers on, as
// they are by default, the stable address has a random suffix too; so the origins and lifetimes
// decide:
// - A router-made address (prefix from a router advertisement) whose suffix comes from the
//   hardware address is the stable one of its prefix (the first 64 bits on the adapter); every
//   router-made address of that prefix with a random suffix is then temporary.
// - Otherwise, of the router-made addresses of one prefix with random suffixes, the one with the
//   longest valid lifetime, then the longest preferred lifetime, is the stable one: it follows the
//   router's lifetimes, while a temporary one never outlives them (a week at most by default).
//   Of several with equal lifetimes, the one address that may appear in DNS is the stable one,
//   since Windows registers no temporary address. Where even that leaves several, all of them
//   count as temporary: none is told from a privacy address, and none is better than a wrong one.
// - A suffix or prefix set by hand, or a well-known suffix, is stable; one from DHCPv6 is neither
//   stable nor temporary.
// - Duplicate address detection that has not passed (tentative, duplicate, invalid) is tentative;
//   the deprecated state, or no preferred time left, is deprecated.
std::vector<platform::InterfaceIpv6Address> Ipv6AddressesOf(const IP_ADAPTER_ADDRESSES* adapters);

} // namespace quorvik::win32
