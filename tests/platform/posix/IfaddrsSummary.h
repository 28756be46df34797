#pragma once

// The interface summary from one full read of getifaddrs' list: an account of the machine's
// interfaces that owes nothing to the kernel's route messages, against which the kept view is
// checked, and the lists that the dial-up decision is tested on.

#include "platform/posix/PosixInterfaceView.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace quorvik::test {

// An address entry names its interface, or an alias label of the form name:anything.
inline bool NamesLink(const char* entryName, const std::string& linkName) {
    if (!entryName) {
        return false;
    }
    const std::size_t length = linkName.size();
    return std::strncmp(entryName, linkName.c_str(), length) == 0 &&
           (entryName[length] == '\0' || entryName[length] == ':');
}

inline std::vector<posix::PosixLinkSummary> SummaryFrom(const ifaddrs* interfaces) {
    std::vector<posix::PosixLinkSummary> links;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        if (entry->ifa_addr && entry->ifa_addr->sa_family == AF_PACKET) {
            const auto* packet = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            links.push_back({packet->sll_ifindex,
                             entry->ifa_name ? entry->ifa_name : "",
                             packet->sll_hatype,
                             entry->ifa_flags,
                             {}});
        }
    }
    std::stable_sort(
        links.begin(), links.end(),
        [](const posix::PosixLinkSummary& a, const posix::PosixLinkSummary& b) { return a.index < b.index; });
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        const auto link = std::find_if(links.begin(), links.end(), [entry](const posix::PosixLinkSummary& l) {
            return NamesLink(entry->ifa_name, l.name);
        });
        if (link == links.end()) {
            continue;
        }
        platform::Ipv4Address address;
        std::memcpy(address.data(), &reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, address.size());
        link->addresses.push_back(address);
    }
    return links;
}

} // namespace quorvik::test
