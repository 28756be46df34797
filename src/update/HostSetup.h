#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvik {

class SettingsFile;

// The keys of a host's section that the user sets by hand to choose how it is updated. Each is
// empty unless given, so that a setup written in code names only the keys it sets.
struct HostSetup {
    std::string protocol{}; // as written; the protocol table reads it
    std::string server{};   // the host's own update service; empty: the one for every host
    std::string login{};    // the account name of a protocol that logs in; empty: the host name
    std::string zone{};     // the zone of a protocol that asks for one; empty: looked up
    std::string success{};  // a custom URL's confirming text; empty: any 2xx confirms
    bool verify = false;    // the provider's name servers are asked whether they answer a confirmed address
    std::string ipv6{};     // the families it asks for, as written (see Ipv6Use.h)
    bool password6 = false; // a second secret is set, for a provider that gives the IPv6 record its own

    static HostSetup Read(SettingsFile& settings, const std::string& host);
    // The account name that goes into the credentials.
    const std::string& LoginFor(const std::string& host) const { return login.empty() ? host : login; }
};

// A host's section as the Host Settings dialog holds it: each key with its value, the secrets in
// the clear, in the order they are written.
using HostKeys = std::vector<std::pair<std::string, std::string>>;

// A host that a service refused is held back from automatic updates until the keys that set it
// up ("protocol", "server", "login", "password", "zone", "password6") change: a new password with Edit, or the file
// edited. The hold is kept in the host's "refused" key, so that it outlasts the run.
bool IsHeld(SettingsFile& settings, const std::string& host);
// Throws SettingsError when the file cannot be written.
void Hold(SettingsFile& settings, const std::string& host, std::string_view word);
void Release(SettingsFile& settings, const std::string& host);

} // namespace quorvik
