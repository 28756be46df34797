#include "platform/win32/Win32AdapterIpv6.h"

#include <algorithm>
#include <cstring>
#include <tuple>

namespace quorvik::win32 {

namespace {

struct Entry {
    platform::InterfaceIpv6Address address;
    const IP_ADAPTER_UNICAST_ADDRESS* row = nullptr;
};

bool SamePrefix(const platform::Ipv6Address& a, const platform::Ipv6Address& b) {
    return std::equal(a.begin(), a.begin() + 8, b.begin());
}

bool RouterMade(const IP_ADAPTER_UNICAST_ADDRESS& row) {
    return row.PrefixOrigin == IpPrefixOriginRouterAdvertisement;
}

bool RouterMadeRandom(const IP_ADAPTER_UNICAST_ADDRESS& row) {
    return RouterMade(row) && row.SuffixOrigin == IpSuffixOriginRandom;
}

bool DnsEligible(const IP_ADAPTER_UNICAST_ADDRESS& row) {
    return (row.Flags & IP_ADAPTER_ADDRESS_DNS_ELIGIBLE) != 0;
}

auto Lifetimes(const IP_ADAPTER_UNICAST_ADDRESS& row) {
    return std::make_tuple(row.ValidLifetime, row.PreferredLifetime);
}

// Marks the router-made addresses with random suffixes of one adapter stable or temporary, prefix
// by prefix, as the rule above says.
void TellStableFromTemporary(std::vector<Entry>& entries) {
    for (Entry& entry : entries) {
        if (!RouterMadeRandom(*entry.row)) {
            continue;
        }
        const auto sameGroup = [&](const Entry& other) {
            return SamePrefix(other.address.address, entry.address.address);
        };
        bool hardwareSibling = false;
        bool outlived = false;
        int tiedEligible = 0;
        int tied = 0;
        for (const Entry& other : entries) {
            if (!sameGroup(other) || !RouterMade(*other.row)) {
                continue;
            }
            if (other.row->SuffixOrigin == IpSuffixOriginLinkLayerAddress) {
                hardwareSibling = true;
            }
            if (other.row->SuffixOrigin != IpSuffixOriginRandom) {
                continue;
            }
            if (Lifetimes(*other.row) > Lifetimes(*entry.row)) {
                outlived = true;
            } else if (Lifetimes(*other.row) == Lifetimes(*entry.row)) {
                ++tied; // itself included
                tiedEligible += DnsEligible(*other.row) ? 1 : 0;
            }
        }
        const bool toldByDns = tiedEligible == 1 && DnsEligible(*entry.row);
        const bool stable = !hardwareSibling && !outlived && (tied == 1 || toldByDns);
        entry.address.stable = stable;
        entry.address.temporary = !stable;
    }
}

} // namespace

std::vector<platform::InterfaceIpv6Address> Ipv6AddressesOf(const IP_ADAPTER_ADDRESSES* adapters) {
    std::vector<platform::InterfaceIpv6Address> addresses;
    for (const IP_ADAPTER_ADDRESSES* adapter = adapters; adapter != nullptr; adapter = adapter->Next) {
        std::vector<Entry> entries;
        for (const IP_ADAPTER_UNICAST_ADDRESS* row = adapter->FirstUnicastAddress; row != nullptr; row = row->Next) {
            const sockaddr* socketAddress = row->Address.lpSockaddr;
            if (socketAddress == nullptr || socketAddress->sa_family != AF_INET6 ||
                row->Address.iSockaddrLength < static_cast<INT>(sizeof(sockaddr_in6))) {
                continue;
            }
            Entry entry;
            entry.row = row;
            platform::InterfaceIpv6Address& address = entry.address;
            std::memcpy(address.address.data(), &reinterpret_cast<const sockaddr_in6*>(socketAddress)->sin6_addr,
                        address.address.size());
            address.up = adapter->OperStatus == IfOperStatusUp;
            address.loopback = adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK;
            address.dialup = adapter->IfType == IF_TYPE_PPP;
            address.tentative = row->DadState != IpDadStatePreferred && row->DadState != IpDadStateDeprecated;
            address.preferredSeconds = row->PreferredLifetime;
            address.deprecated = row->DadState == IpDadStateDeprecated || row->PreferredLifetime == 0;
            address.stable = row->PrefixOrigin == IpPrefixOriginManual || row->SuffixOrigin == IpSuffixOriginManual ||
                             row->SuffixOrigin == IpSuffixOriginWellKnown ||
                             row->SuffixOrigin == IpSuffixOriginLinkLayerAddress;
            entries.push_back(entry);
        }
        TellStableFromTemporary(entries);
        for (const Entry& entry : entries) {
            addresses.push_back(entry.address);
        }
    }
    return addresses;
}

} // namespace quorvik::win32
