#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvik::platform {

// An IPv4 address in network byte order: {192, 168, 0, 5} is 192.168.0.5.
using Ipv4Address = std::array<std::uint8_t, 4>;

// One IPv4 address that an interface of this machine carries, with the interface's state.
struct InterfaceAddress {
    Ipv4Address address;
    bool up = false;
    bool loopback = false;

    friend bool operator==(const InterfaceAddress&, const InterfaceAddress&) = default;
};

// An IPv6 address in network byte order.
using Ipv6Address = std::array<std::uint8_t, 16>;

// One IPv6 address that an interface of this machine carries, with what the system says of it and
// of its interface. Each backend fills it from its own system's words; which one counts is decided
// above the backends, once.
struct InterfaceIpv6Address {
    // A lifetime that never runs out.
    static constexpr std::uint32_t kForever = 0xFFFFFFFF;

    Ipv6Address address{};
    bool up = false;       // the interface is up
    bool loopback = false; // the interface is the loopback one
    bool dialup = false;   // the interface is a dial-up (PPP) link
    // False where the system gives the address a scope narrower than global (link, site, host).
    bool globalScope = true;
    // Duplicate address detection has not passed yet, or found the address taken.
    bool tentative = false;
    // Its preferred lifetime is over: it still works, but new connections should not use it.
    bool deprecated = false;
    // A privacy address, made to change every day or so: worthless in a DNS record.
    bool temporary = false;
    // An address that stays: set by hand, or made from a stable interface identifier. An address
    // made from the interface's hardware address is seen as such above the backends.
    bool stable = false;
    // Seconds until it turns deprecated, as of the reading.
    std::uint32_t preferredSeconds = kForever;

    friend bool operator==(const InterfaceIpv6Address&, const InterfaceIpv6Address&) = default;
};

// What the system knows of this machine's own name and addresses.
class IHostAddresses {
public:
    virtual ~IHostAddresses() = default;

    // One lookup of the machine's own address lies between these two, so that a platform whose
    // socket library must be started (Windows Sockets) starts it once for the lookup and stops it
    // again; every begin is ended, on the failure paths too. Nothing to do elsewhere.
    virtual void BeginLookup() {}
    virtual void EndLookup() {}

    // Writes the machine's host name into the buffer as the system call does: the name is complete only
    // when a terminating zero lies within the buffer. False when the query itself fails.
    virtual bool QueryHostName(std::span<char> buffer) = 0;

    // The IPv4 addresses of the name from the system resolver, each once, in the resolver's order.
    // Empty when the name does not resolve.
    virtual std::vector<Ipv4Address> ResolveIPv4(const std::string& name) = 0;

    // Every IPv4 address of this machine's interfaces, in the order the kernel lists them.
    virtual std::vector<InterfaceAddress> InterfaceIPv4() = 0;

    // Every IPv6 address of this machine's interfaces, in the order the system lists them.
    virtual std::vector<InterfaceIpv6Address> InterfaceIPv6() = 0;
};

} // namespace quorvik::platform
