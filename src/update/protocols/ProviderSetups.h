#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quorvik {

// One key of a host's section as the Host Settings dialog asks for it, in the provider's own words.
struct SetupField {
    std::string_view label = {}; // with "&" before the letter that Alt reaches it by; empty: not asked
    std::string_view hint = {};
    bool needed = false; // OK refuses it empty

    bool Asked() const { return !label.empty(); }
};

// How a host of one provider is set up: what the dialog shows in its pick list, the keys it asks
// for, and what the provider can take. A new protocol or preset is a row here, and the dialog
// shows it without a change of its own.
struct ProviderSetup {
    std::string_view name = {};     // in the pick list, as the provider calls itself
    std::string_view protocol = {}; // the protocol= value; empty: the built-in service
    SetupField server = {};
    SetupField login = {};
    SetupField secret = {};  // password=
    SetupField zone = {};    //
    SetupField success = {}; //
    SetupField secret6 = {}; // password6=, asked only with IPv6
    bool ipv6 = false;       // the provider can be sent an IPv6 address
    bool refresh = false;    // refresh= sends its unchanged address again
    // verify=1 suits a host newly given this provider: its name servers answer the host's name
    // with the address sent. Not so for the name that stands for a whole account.
    bool verify = false;
    std::string_view accountWideHost = {};
};

std::span<const ProviderSetup> ProviderSetups();
// The row of a protocol= value, in any letter case; the built-in service's for an empty value, and
// none for a value that names no row.
const ProviderSetup* SetupFor(std::string_view protocol);
// The provider that a host's "protocol" value names, as the pick list calls it; empty for the
// built-in service and for a value that names no protocol of this build.
std::string ProviderDisplayName(std::string_view protocolValue);

} // namespace quorvik
