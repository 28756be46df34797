#pragma once

#include "platform/HostAddresses.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvik::posix {

// One IPv4 address of an interface, with what the kernel orders its list by.
struct PosixViewAddress {
    platform::Ipv4Address local{};
    std::uint8_t prefixLength = 0;
    std::uint8_t scope = 0;
    bool secondary = false;

    // The kernel tells addresses of one interface apart by their address and prefix.
    bool SameAs(const PosixViewAddress& other) const {
        return local == other.local && prefixLength == other.prefixLength;
    }
};

// One IPv6 address of an interface, with the kernel's flags (IFA_F_*, all 32 bits) and scope, and
// when its preferred lifetime runs out.
struct PosixViewIpv6 {
    using Clock = std::chrono::steady_clock;

    platform::Ipv6Address address{};
    std::uint8_t prefixLength = 0;
    std::uint8_t scope = 0;
    std::uint32_t flags = 0;
    std::optional<Clock::time_point> preferredUntil; // none: never
};

// What a change of the IPv6 addresses is judged by: the address, its flags and scope. A router's
// advertisement renews the lifetimes every few minutes, which is no change.
struct PosixIpv6Summary {
    int index = 0;
    platform::Ipv6Address address{};
    std::uint32_t flags = 0;
    std::uint8_t scope = 0;

    friend bool operator==(const PosixIpv6Summary&, const PosixIpv6Summary&) = default;
};

// One interface: its hardware type (ARPHRD_*), its flags (IFF_*) and its IPv4 addresses in the
// kernel's order, then its IPv6 addresses in the order they came.
struct PosixViewLink {
    int index = 0;
    std::string name;
    unsigned type = 0;
    unsigned flags = 0;
    std::vector<PosixViewAddress> addresses;
    std::vector<PosixViewIpv6> ipv6;
};

// What the comparison with a full read looks at: the parts that getifaddrs shows.
struct PosixLinkSummary {
    int index = 0;
    std::string name;
    unsigned type = 0;
    unsigned flags = 0;
    std::vector<platform::Ipv4Address> addresses;

    friend bool operator==(const PosixLinkSummary&, const PosixLinkSummary&) = default;
};

// The machine's interfaces as the kernel's route messages describe them, kept between reads so
// that a change costs one message rather than a dump of every interface.
class PosixInterfaceView {
public:
    enum class Origin {
        Dump,         // part of a full listing, which comes in the kernel's own order
        Notification, // a change as it happens, placed where the kernel places it
    };

    void Clear() { links_.clear(); }

    // Each returns whether the view changed. A change whose place in the list the message does not
    // tell (a secondary address promoted) marks the view as needing a full read instead.
    bool ApplyLink(int index, std::string name, unsigned type, unsigned flags);
    bool RemoveLink(int index);
    bool ApplyAddress(int index, const PosixViewAddress& address, Origin origin);
    bool RemoveAddress(int index, const PosixViewAddress& address);
    // A renewal of an IPv6 address's lifetimes is taken in, but is no change.
    bool ApplyIpv6(int index, const PosixViewIpv6& address);
    bool RemoveIpv6(int index, const platform::Ipv6Address& address);

    bool NeedsFullRead() const { return needsFullRead_; }
    void MarkNeedsFullRead() { needsFullRead_ = true; }

    std::vector<PosixLinkSummary> Summary() const;
    std::vector<PosixIpv6Summary> Ipv6Summary() const;
    // Every IPv6 address in the system-neutral words, with the preferred time left as of `now`.
    std::vector<platform::InterfaceIpv6Address> Ipv6Addresses(PosixViewIpv6::Clock::time_point now) const;

private:
    PosixViewLink* Find(int index);

    std::vector<PosixViewLink> links_; // in index order, as the kernel lists them
    bool needsFullRead_ = false;
};

// The decision of the dial-up detector on a summary: a dial-up link is an interface whose hardware
// type is PPP and that is up and running; when exactly one exists and it has an IPv4 address, that
// address (the first, should it carry several) as dotted-quad text.
std::optional<std::string> DialupAddressOf(const std::vector<PosixLinkSummary>& links);

// Every IPv4 address of the summary, in the kernel's order, with its interface's state.
std::vector<platform::InterfaceAddress> InterfaceIPv4Of(const std::vector<PosixLinkSummary>& links);

} // namespace quorvik::posix
