#include "platform/posix/PosixInterfaceList.h"

#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>

namespace quorvik::posix {

std::vector<platform::InterfaceAddress> InterfaceIPv4From(const ifaddrs* interfaces) {
    std::vector<platform::InterfaceAddress> addresses;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        platform::InterfaceAddress address;
        // sin_addr is already in network order, as Ipv4Address keeps it.
        std::memcpy(address.address.data(), &inet->sin_addr, address.address.size());
        address.up = (entry->ifa_flags & IFF_UP) != 0;
        address.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        addresses.push_back(address);
    }
    return addresses;
}

std::vector<platform::InterfaceAddress> ReadInterfaceIPv4() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        return {};
    }
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owned(interfaces, &freeifaddrs);
    return InterfaceIPv4From(owned.get());
}

} // namespace quorvik::posix
