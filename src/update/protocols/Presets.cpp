#include "update/protocols/Presets.h"

#include <array>

namespace quorvik {

namespace {

// Each row as the provider's own update documentation gives it. Every one of them asks for https.
constexpr std::array kPresets{
    Preset{.name = "noip",
           .protocol = "dyndns2",
           .server = "https://dynupdate.no-ip.com",
           .login = PresetLogin::Account,
           .ipv4Key = "myip",
           .ipv6Key = "myipv6",
           .userAgentWithContact = true,
           .refusalsFinal = true},
    Preset{.name = "dyn",
           .protocol = "dyndns2",
           .server = "https://members.dyndns.org",
           .login = PresetLogin::Account,
           .ipv4Key = "myip",
           .refusalsFinal = true},
    Preset{.name = "dnsomatic",
           .protocol = "dyndns2",
           .server = "https://updates.dnsomatic.com",
           .login = PresetLogin::Account,
           .ipv4Key = "myip",
           .accountWideHost = "all.dnsomatic.com"},
    Preset{.name = "dynu",
           .protocol = "dyndns2",
           .server = "https://api.dynu.com",
           .login = PresetLogin::Account,
           .ipv4Key = "myip",
           .ipv6Key = "myipv6"},
    // One key for both families: the address's own form tells the record.
    Preset{.name = "he",
           .protocol = "dyndns2",
           .server = "https://dyn.dns.he.net",
           .login = PresetLogin::HostName,
           .ipv4Key = "myip",
           .ipv6Key = "myip"},
    // Each family has a server of its own, so that an update without an address sets the record
    // of the family that the request came over.
    Preset{.name = "nsupdate",
           .protocol = "dyndns2",
           .server = "https://ipv4.nsupdate.info",
           .ipv6Server = "https://ipv6.nsupdate.info",
           .login = PresetLogin::HostName,
           .ipv4Key = "myip",
           .ipv6Key = "myip"},
    // The login is the domain's name: the host name serves for a host of the domain's own name,
    // and a host under it names the domain with login=. A family left out takes the address the
    // request came from when it came over that family, and loses its record otherwise.
    Preset{.name = "desec",
           .protocol = "dyndns2",
           .server = "https://update.dedyn.io",
           .ipv6Server = "https://update6.dedyn.io",
           .login = PresetLogin::HostName,
           .ipv4Key = "myipv4",
           .ipv6Key = "myipv6",
           .preservesOtherFamily = true},
    // Its dyndns2 endpoint sets IPv4 addresses only.
    Preset{.name = "dynv6",
           .protocol = "dyndns2",
           .server = "https://dynv6.com",
           .login = PresetLogin::Ignored,
           .ipv4Key = "myip"},
};

} // namespace

std::span<const Preset> Presets() {
    return kPresets;
}

} // namespace quorvik
