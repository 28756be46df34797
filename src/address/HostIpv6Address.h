#pragma once

#include "platform/HostAddresses.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace quorvik {

// Whether an IPv6 address can stand for this machine on the Internet: a global unicast address
// (2000::/3), but neither Teredo (2001::/32) nor 6to4 (2002::/16), which are made from an IPv4
// address and a relay and change with them. The documentation block 2001:db8::/32 counts, so that
// tests can use it. Link-local, unique-local (fc00::/7), loopback, multicast and IPv4-mapped
// addresses all lie outside 2000::/3.
bool IsGlobalIpv6(const platform::Ipv6Address& address);

// Whether the interface identifier (the last 64 bits) is made from a hardware address (EUI-64),
// which stays as long as the network card does.
bool HasHardwareIdentifier(const platform::Ipv6Address& address);

// The one IPv6 address a DNS record should give for this machine, of those its interfaces carry:
// a global address (above) of an interface that is up and not loopback, with global scope, that is
// neither tentative nor deprecated nor temporary. Of those the stable ones (set by hand, made from a
// stable identifier, or from the hardware address) come first, since a record is meant to last;
// among equals the one with the longest preferred lifetime wins, so that after a prefix change the
// new prefix's address is chosen while both are still preferred; a tie goes to the first listed.
// None when no address qualifies.
std::optional<platform::Ipv6Address> ChooseHostIpv6(std::span<const platform::InterfaceIpv6Address> candidates);

// The IPv6 address the cycle works with, by the connection type as for IPv4: on a dial-up
// connection (0) the dial-up link's own address, when it has one that qualifies; on cable/DSL (1)
// the machine's; for any other type none. The empty text when there is none.
std::string SelectCurrentIpv6(std::uint8_t connectionType, std::span<const platform::InterfaceIpv6Address> candidates);

// The text of an IPv6 address as the update requests will carry it: lower case, "::" for the
// longest run of zero groups.
std::string Ipv6Text(const platform::Ipv6Address& address);

} // namespace quorvik
