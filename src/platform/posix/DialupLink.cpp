#include "platform/posix/DialupLink.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>

#include <cstring>
#include <memory>

namespace quorvik::posix {

namespace {

bool SameName(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// IFF_RUNNING as well as IFF_UP: a PPP unit the kernel no longer counts as operational carries no
// traffic, even while its address is still there.
bool IsActivePppLink(const ifaddrs& entry) {
    if (!entry.ifa_addr || entry.ifa_addr->sa_family != AF_PACKET) {
        return false;
    }
    const auto* link = reinterpret_cast<const sockaddr_ll*>(entry.ifa_addr);
    constexpr unsigned kActive = IFF_UP | IFF_RUNNING;
    return link->sll_hatype == ARPHRD_PPP && (entry.ifa_flags & kActive) == kActive;
}

const sockaddr_in* FirstIPv4Of(const ifaddrs* interfaces, const char* name) {
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_INET && SameName(entry->ifa_name, name)) {
            return reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        }
    }
    return nullptr;
}

} // namespace

std::optional<std::string> DialupAddressFrom(const ifaddrs* interfaces) {
    const char* linkName = nullptr;
    int activeLinks = 0;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        if (IsActivePppLink(*entry)) {
            linkName = entry->ifa_name;
            ++activeLinks;
        }
    }
    // Two links at once leave no telling which one the update service should hear of.
    if (activeLinks != 1) {
        return std::nullopt;
    }
    // Until the IP negotiation has finished, the link carries no IPv4 address.
    const sockaddr_in* address = FirstIPv4Of(interfaces, linkName);
    if (!address) {
        return std::nullopt;
    }
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address->sin_addr, text, sizeof text)) {
        return std::nullopt;
    }
    return std::string(text);
}

std::optional<std::string> DialupLink::LocalAddress() {
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0) {
        return std::nullopt;
    }
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owned(interfaces, &freeifaddrs);
    return DialupAddressFrom(owned.get());
}

} // namespace quorvik::posix
