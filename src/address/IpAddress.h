#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvik {

// An IPv4 or IPv6 address read from its text, so that two spellings of one address are equal: an
// IPv6 address whatever its letter case or its "::", and an IPv4 address mapped into IPv6
// ("::ffff:203.0.113.10") is that IPv4 address. An IPv4 address is four decimal numbers of 0 to
// 255 joined by points; a number with a leading zero is no address, since other readers take
// "010" for eight.
class IpAddress {
public:
    static std::optional<IpAddress> Parse(std::string_view text);
    // The address of 16 bytes in network order, an IPv4 one when they map it.
    static IpAddress FromBytes(const std::array<std::uint8_t, 16>& bytes) { return IpAddress(bytes); }

    // A dotted quad for IPv4; IPv6 in lower case with its longest run of zero groups as "::".
    std::string Text() const;
    bool IsIpv4() const;
    const std::array<std::uint8_t, 16>& Octets() const { return bytes_; }
    // Whether a provider may publish it for the world to reach: no private, loopback, link-local,
    // shared (carrier-grade NAT), "this network", multicast or reserved address, in IPv4 (as
    // IsPublicIpv4 tells) or IPv6 (unspecified, loopback, link-local, site-local, unique local,
    // multicast). The documentation blocks count as public.
    bool IsPublic() const;

    friend bool operator==(const IpAddress&, const IpAddress&) = default;

private:
    explicit IpAddress(const std::array<std::uint8_t, 16>& bytes) : bytes_(bytes) {}

    std::array<std::uint8_t, 16> bytes_{}; // IPv4 as IPv6 maps it
};

} // namespace quorvik
