#pragma once

#include <optional>
#include <string_view>

namespace quorvik {

// Which address families a host asks to be updated for, by its "ipv6" key.
enum class Ipv6Use {
    No,   // IPv4 alone, as every host before the key existed
    Yes,  // IPv4 and IPv6
    Only, // IPv6 alone: the IPv4 record is left as it is
};

// Absent or empty reads as No; none when the value is none of "no", "yes" and "only" (any case).
std::optional<Ipv6Use> ReadIpv6Use(std::string_view value);

// The families that a host's update carries, once its protocol's reach is known.
struct HostFamilies {
    bool ipv4 = true;
    bool ipv6 = false;

    bool Any() const { return ipv4 || ipv6; }
};

} // namespace quorvik
