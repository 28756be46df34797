#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvik {

// The first IPv4 address written as a dotted quad in a check-IP service's reply, plain text or an
// HTML page alike ("Current IP Address: 203.0.113.9"): four numbers of 0 to 255 joined by points,
// with no digit or point right before or after them.
std::optional<std::array<std::uint8_t, 4>> FirstDottedQuad(std::string_view body);

// Whether an address can be a router's public address: none of the private, loopback,
// link-local, shared (carrier-grade NAT), "this network", multicast and reserved blocks.
bool IsPublicIpv4(const std::array<std::uint8_t, 4>& address);

std::string DottedQuad(const std::array<std::uint8_t, 4>& address);

} // namespace quorvik
