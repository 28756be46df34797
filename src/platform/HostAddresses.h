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
};

} // namespace quorvik::platform
