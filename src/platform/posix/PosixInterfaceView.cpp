#include "platform/posix/PosixInterfaceView.h"

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace quorvik::posix {

PosixViewLink* PosixInterfaceView::Find(int index) {
    const auto found =
        std::find_if(links_.begin(), links_.end(), [index](const PosixViewLink& l) { return l.index == index; });
    return found == links_.end() ? nullptr : &*found;
}

bool PosixInterfaceView::ApplyLink(int index, std::string name, unsigned type, unsigned flags) {
    if (PosixViewLink* link = Find(index)) {
        if (link->name == name && link->type == type && link->flags == flags) {
            return false; // statistics or other news that changes nothing here
        }
        link->name = std::move(name);
        link->type = type;
        link->flags = flags;
        return true;
    }
    PosixViewLink link{index, std::move(name), type, flags, {}};
    const auto place =
        std::find_if(links_.begin(), links_.end(), [index](const PosixViewLink& l) { return l.index > index; });
    links_.insert(place, std::move(link));
    return true;
}

bool PosixInterfaceView::RemoveLink(int index) {
    const auto before = links_.size();
    std::erase_if(links_, [index](const PosixViewLink& l) { return l.index == index; });
    return links_.size() != before;
}

bool PosixInterfaceView::ApplyAddress(int index, const PosixViewAddress& address, Origin origin) {
    PosixViewLink* link = Find(index);
    if (!link) {
        // An address of an interface the view has not heard of: only a full read places both.
        needsFullRead_ = true;
        return true;
    }
    std::vector<PosixViewAddress>& list = link->addresses;
    const auto known =
        std::find_if(list.begin(), list.end(), [&](const PosixViewAddress& a) { return a.SameAs(address); });
    if (known != list.end()) {
        if (known->secondary != address.secondary || known->scope != address.scope) {
            // A secondary promoted to primary moves to a place no message states.
            needsFullRead_ = true;
            return true;
        }
        return false;
    }
    if (origin == Origin::Dump || address.secondary) {
        list.push_back(address);
        return true;
    }
    // Where the kernel puts a new primary address: after the last primary whose scope is at least
    // as wide a number as its own, or first when there is none.
    std::size_t place = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i].secondary && address.scope <= list[i].scope) {
            place = i + 1;
        }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(place), address);
    return true;
}

bool PosixInterfaceView::RemoveAddress(int index, const PosixViewAddress& address) {
    PosixViewLink* link = Find(index);
    if (!link) {
        return false;
    }
    const auto before = link->addresses.size();
    std::erase_if(link->addresses, [&](const PosixViewAddress& a) { return a.SameAs(address); });
    return link->addresses.size() != before;
}

std::vector<PosixLinkSummary> PosixInterfaceView::Summary() const {
    std::vector<PosixLinkSummary> summary;
    summary.reserve(links_.size());
    for (const PosixViewLink& link : links_) {
        PosixLinkSummary entry{link.index, link.name, link.type, link.flags, {}};
        for (const PosixViewAddress& address : link.addresses) {
            entry.addresses.push_back(address.local);
        }
        summary.push_back(std::move(entry));
    }
    return summary;
}

namespace {

// An address entry names its interface, or an alias label of the form name:anything.
bool NamesLink(const char* entryName, const std::string& linkName) {
    if (!entryName) {
        return false;
    }
    const std::size_t length = linkName.size();
    return std::strncmp(entryName, linkName.c_str(), length) == 0 &&
           (entryName[length] == '\0' || entryName[length] == ':');
}

} // namespace

std::vector<PosixLinkSummary> SummaryFrom(const ifaddrs* interfaces) {
    std::vector<PosixLinkSummary> links;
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
    std::stable_sort(links.begin(), links.end(),
                     [](const PosixLinkSummary& a, const PosixLinkSummary& b) { return a.index < b.index; });
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET) {
            continue;
        }
        const auto link = std::find_if(links.begin(), links.end(), [entry](const PosixLinkSummary& l) {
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

std::optional<std::string> DialupAddressOf(const std::vector<PosixLinkSummary>& links) {
    // IFF_RUNNING as well as IFF_UP: a PPP unit the kernel no longer counts as operational carries
    // no traffic, even while its address is still there.
    constexpr unsigned kActive = IFF_UP | IFF_RUNNING;
    const PosixLinkSummary* dialup = nullptr;
    int activeLinks = 0;
    for (const PosixLinkSummary& link : links) {
        if (link.type == ARPHRD_PPP && (link.flags & kActive) == kActive) {
            dialup = &link;
            ++activeLinks;
        }
    }
    // Two links at once leave no telling which one the update service should hear of; until the
    // IP negotiation has finished, the link carries no IPv4 address.
    if (activeLinks != 1 || dialup->addresses.empty()) {
        return std::nullopt;
    }
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, dialup->addresses.front().data(), text, sizeof text)) {
        return std::nullopt;
    }
    return std::string(text);
}

std::vector<platform::InterfaceAddress> InterfaceIPv4Of(const std::vector<PosixLinkSummary>& links) {
    std::vector<platform::InterfaceAddress> addresses;
    for (const PosixLinkSummary& link : links) {
        for (const platform::Ipv4Address& address : link.addresses) {
            addresses.push_back({address, (link.flags & IFF_UP) != 0, (link.flags & IFF_LOOPBACK) != 0});
        }
    }
    return addresses;
}

} // namespace quorvik::posix
