#pragma once

#include "platform/HostAddresses.h"
#include "platform/posix/PosixWatchedInterfaces.h"

namespace quorvik::posix {

// The machine's host name, the system resolver and the kernel's interface list: the kept view when
// one is given, else a full read at every call.
class PosixHostNameAddresses : public platform::IHostAddresses {
public:
    PosixHostNameAddresses() = default;
    explicit PosixHostNameAddresses(PosixWatchedInterfaces& interfaces) : interfaces_(&interfaces) {}

    bool QueryHostName(std::span<char> buffer) override;
    std::vector<platform::Ipv4Address> ResolveIPv4(const std::string& name) override;
    std::vector<platform::InterfaceAddress> InterfaceIPv4() override;
    std::vector<platform::InterfaceIpv6Address> InterfaceIPv6() override;

private:
    PosixWatchedInterfaces* interfaces_ = nullptr;
};

} // namespace quorvik::posix
