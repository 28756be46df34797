#pragma once

#include "platform/HostAddresses.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvik {

// What a check-IP service's reply gives as the router's public address, plain text or an HTML
// page alike ("Current IP Address: 203.0.113.9"). An address is a dotted quad of four numbers of
// 0 to 255 with no digit or point right before or after it. Where words such as "Current IP
// Address:" or "Your IP" stand right before an address, only such addresses count, the more
// telling words before the bare "IP"; otherwise every address in the reply does. Of those, the
// one public address is the answer; none, or several different ones, is no answer, and neither is
// a reply whose counting addresses are written with leading zeros, which some read as octal.
struct CheckIpReading {
    std::optional<std::array<std::uint8_t, 4>> address;
    // Why there is no address, in the Debug page's words.
    std::string refusal;
};

CheckIpReading ReadCheckIpReply(std::string_view body);

// The same for a service that tells the public IPv6 address: the labels are the same ("IPv6
// Address" and "IPv6" beside "IP Address" and "IP"), an address is IPv6 text standing apart from
// letters and digits, and the answer is the one global address (as the machine's own address must
// be: no link-local, unique-local, Teredo or 6to4 one) among those that count.
struct CheckIp6Reading {
    std::optional<platform::Ipv6Address> address;
    std::string refusal;
};

CheckIp6Reading ReadCheckIp6Reply(std::string_view body);

// Whether an address can be a router's public address: none of the private, loopback,
// link-local, shared (carrier-grade NAT), "this network", multicast and reserved blocks.
bool IsPublicIpv4(const std::array<std::uint8_t, 4>& address);

std::string DottedQuad(const std::array<std::uint8_t, 4>& address);

} // namespace quorvik
