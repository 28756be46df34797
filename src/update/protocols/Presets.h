#pragma once

#include <span>
#include <string_view>

namespace quorvik {

// Which name a preset's provider expects as the login of its credentials.
enum class PresetLogin {
    Account,  // the account's name, or the user name of a key made for updates: login= gives it
    HostName, // the host name itself, with the record's own key as the password
    Ignored,  // any name: the provider reads only the password, the zone's token
};

// A provider that speaks one of the protocols with a few settings of its own, so that a user
// writes only protocol=<name> and the password.
struct Preset {
    std::string_view name = {};       // the protocol= value, in lower case
    std::string_view protocol = {};   // the protocol= value of the protocol it speaks
    std::string_view server = {};     // https:// and the provider's host
    std::string_view ipv6Server = {}; // the server for an IPv6 update where it differs; empty: `server`
    PresetLogin login = PresetLogin::Account;
    std::string_view ipv4Key = {}; // the query key of an IPv4 address
    std::string_view ipv6Key = {}; // the query key of an IPv6 address; empty: the provider takes IPv4 only
    // The provider deletes the record of a family that a request leaves out (unless the request
    // came over that family): an update of one family sends the other as "preserve".
    bool preservesOtherFamily = false;
    // The provider blocks clients whose User-Agent does not name the program, its version and a
    // contact: "Quorvik/<version> <contact>".
    bool userAgentWithContact = false;
    // The provider asks that a client send nothing more after a refusal until the user has acted:
    // no refusal of it is a passing one.
    bool refusalsFinal = false;
    // A host name that stands for every service of the account; empty: none.
    std::string_view accountWideHost = {};
};

std::span<const Preset> Presets();

} // namespace quorvik
