#include "address/HostIpv6Address.h"

#include "address/IpAddress.h"
#include "settings/SettingsKeys.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace quorvik {

namespace {

bool Qualifies(const platform::InterfaceIpv6Address& candidate) {
    return candidate.up && !candidate.loopback && candidate.globalScope && !candidate.tentative &&
           !candidate.deprecated && !candidate.temporary && candidate.preferredSeconds > 0 &&
           IsGlobalIpv6(candidate.address);
}

bool IsStable(const platform::InterfaceIpv6Address& candidate) {
    return candidate.stable || HasHardwareIdentifier(candidate.address);
}

// Whether `a` is to be chosen over `b`.
bool Better(const platform::InterfaceIpv6Address& a, const platform::InterfaceIpv6Address& b) {
    if (IsStable(a) != IsStable(b)) {
        return IsStable(a);
    }
    return a.preferredSeconds > b.preferredSeconds;
}

} // namespace

bool IsGlobalIpv6(const platform::Ipv6Address& a) {
    const bool globalUnicast = (a[0] & 0xE0) == 0x20;
    const bool teredo = a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x00 && a[3] == 0x00;
    const bool sixToFour = a[0] == 0x20 && a[1] == 0x02;
    return globalUnicast && !teredo && !sixToFour;
}

bool HasHardwareIdentifier(const platform::Ipv6Address& address) {
    // EUI-64 puts ff:fe between the two halves of the hardware address.
    return address[11] == 0xFF && address[12] == 0xFE;
}

std::optional<platform::Ipv6Address> ChooseHostIpv6(std::span<const platform::InterfaceIpv6Address> candidates) {
    const platform::InterfaceIpv6Address* best = nullptr;
    for (const platform::InterfaceIpv6Address& candidate : candidates) {
        if (Qualifies(candidate) && (!best || Better(candidate, *best))) {
            best = &candidate;
        }
    }
    if (!best) {
        return std::nullopt;
    }
    return best->address;
}

std::string SelectCurrentIpv6(std::uint8_t connectionType, std::span<const platform::InterfaceIpv6Address> candidates) {
    std::optional<platform::Ipv6Address> chosen;
    if (connectionType == keys::kCableDsl) {
        chosen = ChooseHostIpv6(candidates);
    } else if (connectionType == keys::kDialup) {
        std::vector<platform::InterfaceIpv6Address> link;
        std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(link),
                     [](const platform::InterfaceIpv6Address& a) { return a.dialup; });
        chosen = ChooseHostIpv6(link);
    }
    return chosen ? Ipv6Text(*chosen) : std::string();
}

std::string Ipv6Text(const platform::Ipv6Address& address) {
    return IpAddress::FromBytes(address).Text();
}

} // namespace quorvik
