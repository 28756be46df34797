#pragma once

#include "platform/HostAddresses.h"

namespace quorvik::win32 {

// The machine's own name and addresses through Windows Sockets 1.1: each lookup starts the
// library (version 1.1) and stops it again; the name comes from gethostname, its addresses from
// gethostbyname, in the resolver's order. The interface list, for a name that resolves to
// loopback only, and the IPv6 addresses come from the IP helper's adapter list.
class Win32HostNameAddresses : public platform::IHostAddresses {
public:
    void BeginLookup() override;
    void EndLookup() override;
    bool QueryHostName(std::span<char> buffer) override;
    std::vector<platform::Ipv4Address> ResolveIPv4(const std::string& name) override;
    std::vector<platform::InterfaceAddress> InterfaceIPv4() override;
    std::vector<platform::InterfaceIpv6Address> InterfaceIPv6() override;
};

} // namespace quorvik::win32
