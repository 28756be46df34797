#include "platform/posix/PosixInterfaceView.h"

#include <arpa/inet.h>
#include <linux/if_addr.h>
#include <linux/if_packet.h>
#include <linux/rtnetlink.h>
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
    PosixViewLink link{index, std::move(name), type, flags, {}, {}};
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

bool PosixInterfaceView::ApplyIpv6(int index, const PosixViewIpv6& address) {
    PosixViewLink* link = Find(index);
    if (!link) {
        needsFullRead_ = true;
        return true;
    }
    // The kernel tells IPv6 addresses of one interface apart by the address alone.
    const auto known = std::find_if(link->ipv6.begin(), link->ipv6.end(),
                                    [&](const PosixViewIpv6& a) { return a.address == address.address; });
    if (known == link->ipv6.end()) {
        link->ipv6.push_back(address);
        return true;
    }
    const bool changed =
        known->flags != address.flags || known->scope != address.scope || known->prefixLength != address.prefixLength;
    *known = address;
    return changed;
}

bool PosixInterfaceView::RemoveIpv6(int index, const platform::Ipv6Address& address) {
    PosixViewLink* link = Find(index);
    if (!link) {
        return false;
    }
    return std::erase_if(link->ipv6, [&](const PosixViewIpv6& a) { return a.address == address; }) != 0;
}

std::vector<PosixIpv6Summary> PosixInterfaceView::Ipv6Summary() const {
    std::vector<PosixIpv6Summary> summary;
    for (const PosixViewLink& link : links_) {
        for (const PosixViewIpv6& address : link.ipv6) {
            summary.push_back({link.index, address.address, address.flags, address.scope});
        }
    }
    return summary;
}

namespace {

std::uint32_t SecondsLeft(const std::optional<PosixViewIpv6::Clock::time_point>& until,
                          PosixViewIpv6::Clock::time_point now) {
    if (!until) {
        return platform::InterfaceIpv6Address::kForever;
    }
    if (*until <= now) {
        return 0;
    }
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(*until - now).count();
    return static_cast<std::uint32_t>(std::min<long long>(left, platform::InterfaceIpv6Address::kForever - 1));
}

} // namespace

std::vector<platform::InterfaceIpv6Address>
PosixInterfaceView::Ipv6Addresses(PosixViewIpv6::Clock::time_point now) const {
    std::vector<platform::InterfaceIpv6Address> addresses;
    for (const PosixViewLink& link : links_) {
        for (const PosixViewIpv6& entry : link.ipv6) {
            platform::InterfaceIpv6Address address;
            address.address = entry.address;
            address.up = (link.flags & IFF_UP) != 0;
            address.loopback = (link.flags & IFF_LOOPBACK) != 0;
            address.dialup = link.type == ARPHRD_PPP;
            address.globalScope = entry.scope == RT_SCOPE_UNIVERSE;
            // Optimistic addresses are in use before their detection has ended, and may yet be taken.
            address.tentative = (entry.flags & (IFA_F_TENTATIVE | IFA_F_DADFAILED | IFA_F_OPTIMISTIC)) != 0;
            address.preferredSeconds = SecondsLeft(entry.preferredUntil, now);
            address.deprecated = (entry.flags & IFA_F_DEPRECATED) != 0 || address.preferredSeconds == 0;
            address.temporary = (entry.flags & IFA_F_TEMPORARY) != 0;
            // Set by hand for good, the address that temporaries are made from, or one made from a
            // stable secret: each stays as long as the prefix does.
            address.stable = (entry.flags & (IFA_F_PERMANENT | IFA_F_MANAGETEMPADDR | IFA_F_STABLE_PRIVACY)) != 0;
            addresses.push_back(address);
        }
    }
    return addresses;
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
