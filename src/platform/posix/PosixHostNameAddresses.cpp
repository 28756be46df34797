#include "platform/posix/PosixHostNameAddresses.h"

#include "platform/posix/PosixInterfaceList.h"
#include "platform/posix/PosixInterfaceView.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>

namespace quorvik::posix {

bool PosixHostNameAddresses::QueryHostName(std::span<char> buffer) {
    return gethostname(buffer.data(), buffer.size()) == 0;
}

std::vector<platform::Ipv4Address> PosixHostNameAddresses::ResolveIPv4(const std::string& name) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // One socket type, so that every address comes once. No AI_ADDRCONFIG: on a machine whose only
    // configured address is loopback it would hide every IPv4 answer.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0) {
        return {};
    }
    const std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owned(found, &freeaddrinfo);
    std::vector<platform::Ipv4Address> addresses;
    for (const addrinfo* entry = owned.get(); entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || !entry->ai_addr) {
            continue;
        }
        const auto* inet = reinterpret_cast<const sockaddr_in*>(entry->ai_addr);
        platform::Ipv4Address address;
        std::memcpy(address.data(), &inet->sin_addr, address.size());
        addresses.push_back(address);
    }
    return addresses;
}

std::vector<platform::InterfaceAddress> PosixHostNameAddresses::InterfaceIPv4() {
    return interfaces_ ? InterfaceIPv4Of(interfaces_->Current()) : ReadInterfaceIPv4();
}

std::vector<platform::InterfaceIpv6Address> PosixHostNameAddresses::InterfaceIPv6() {
    return interfaces_ ? interfaces_->CurrentIpv6() : ReadInterfaceIpv6();
}

} // namespace quorvik::posix
