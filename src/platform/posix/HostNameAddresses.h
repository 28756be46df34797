#pragma once

#include "platform/HostAddresses.h"

namespace quorvik::posix {

// The machine's host name, the system resolver and the kernel's interface list.
class HostNameAddresses : public platform::IHostAddresses {
public:
    bool QueryHostName(std::span<char> buffer) override;
    std::vector<platform::Ipv4Address> ResolveIPv4(const std::string& name) override;
    std::vector<platform::InterfaceAddress> InterfaceIPv4() override;
};

} // namespace quorvik::posix
