/*
 * Describes, provider by provider, which fields a host's settings ask for, and finds a provider's
 * row by its protocol value. The table written here is copied once, on first use, and the copy's
 * IPv6 and account-wide values are filled in from the presets' table. The pick list, the lookup
 * and the display name all read that one finished copy, never the raw table, whose preset rows
 * still lack those values.
 */
#include "update/protocols/ProviderSetups.h"

#include "platform/AsciiText.h"
#include "update/protocols/Presets.h"

#include <vector>

namespace quorvik {

namespace {

// Shared by several rows, so its access key A has to stay free in each row that uses it; the last
// value makes the field a required one.
constexpr SetupField kAccount{"&Account name", "The name you sign in to the provider's website with", true};
// Takes the same access key as kAccount but may stay empty, so a row uses one or the other.
constexpr SetupField kOptionalAccount{"&Account name", "The name you sign in with; empty: the host name itself", false};
constexpr SetupField kPassword{"&Password", "The password the provider gave for updates", true};

// Each row as its provider's pages call things, with access keys that no other field of the dialog
// takes (the Test button has Alt+T); a preset's IPv6 and account-wide name are its
// row's in the presets' table, so that they are written once.
const ProviderSetup kRows[] = {
    {.name = "Built-in service",
     .secret = {"&Password", "The password the update service issued for this host", false}},
    {.name = "No-IP",
     .protocol = "noip",
     .login = {"&Account name", "Your No-IP account, or the user name of a DDNS key", true},
     .secret = {"&Password", "The account's password, or the DDNS key's", true},
     .refresh = true,
     .verify = true},
    {.name = "Dyn",
     .protocol = "dyn",
     .login = kAccount,
     .secret = {"&Updater key", "The updater client key of your account", true},
     .refresh = true,
     .verify = true},
    {.name = "DNS-O-Matic",
     .protocol = "dnsomatic",
     .login = kAccount,
     .secret = kPassword,
     .refresh = true,
     .verify = true},
    {.name = "Dynu",
     .protocol = "dynu",
     .login = kAccount,
     .secret = {"&Password", "The account's password, or the IP update password set for it", true},
     .refresh = true,
     .verify = true},
    {.name = "Hurricane Electric",
     .protocol = "he",
     .secret = {"DDNS &key", "The key generated for this record on dns.he.net", true},
     .refresh = true,
     .verify = true},
    {.name = "nsupdate.info",
     .protocol = "nsupdate",
     .secret = {"&Update secret", "The secret nsupdate.info showed when the host was made", true},
     .refresh = true,
     .verify = true},
    {.name = "deSEC",
     .protocol = "desec",
     .login = {"&Domain", "The deSEC domain, for a host under it; empty: the host name is the domain", false},
     .secret = {"T&oken", "A token of your deSEC account", true},
     .refresh = true,
     .verify = true},
    {.name = "dynv6",
     .protocol = "dynv6",
     .secret = {"T&oken", "The HTTP token of the zone", true},
     .refresh = true,
     .verify = true},
    {.name = "dyndns2-compatible service",
     .protocol = "dyndns2",
     .server = {"&Server", "The provider's update server, such as members.example.net (https when no scheme is given)",
                true},
     .login = kOptionalAccount,
     .secret = kPassword,
     .ipv6 = true,
     .refresh = true,
     .verify = true},
    {.name = "DuckDNS",
     .protocol = "duckdns",
     .secret = {"T&oken", "The token shown at the top of your DuckDNS page", true},
     .ipv6 = true,
     .refresh = true,
     .verify = true},
    {.name = "FreeDNS (afraid.org)",
     .protocol = "freedns",
     .secret = {"&Update token", "The A record's token: the part after /u/ of its update URL", true},
     .secret6 = {"AAAA update t&oken", "The AAAA record's own token: the part after /u/ of its update URL", true},
     .ipv6 = true,
     .refresh = true,
     .verify = true},
    {.name = "Cloudflare",
     .protocol = "cloudflare",
     .secret = {"API t&oken", "A token with the Zone:Read and DNS:Edit permissions for the zone", true},
     .zone = {"&Zone", "The zone's name or its id; empty: found from the host name", false},
     .ipv6 = true,
     .refresh = true,
     .verify = true},
    {.name = "Custom URL",
     .protocol = "custom",
     .server = {"Update &URL",
                "The whole update URL: %h the host, %u the login, %p the password, %i the address, %6 the IPv6 "
                "address",
                true},
     .login = {"&Login", "What %u stands for in the URL", false},
     .secret = {"&Password", "What %p stands for in the URL", false},
     .success = {"Success te&xt", "Text whose presence in the reply confirms the update; empty: any success status",
                 false},
     .ipv6 = true,
     .refresh = true,
     .verify = true},
};

// The local static is built on the first call and not changed afterwards, so spans and row
// pointers handed out stay valid for the rest of the run.
const std::vector<ProviderSetup>& Rows() {
    static const std::vector<ProviderSetup> rows = [] {
        // A copy, because kRows is const and the presets' values have to be written into the rows.
        std::vector<ProviderSetup> all(std::begin(kRows), std::end(kRows));
        for (ProviderSetup& row : all) {
            for (const Preset& preset : Presets()) {
                // Compares the preset's own name, not the protocol it speaks: the "dyndns2" row
                // matches no preset and keeps the ipv6 = true written in its row, as do "duckdns"
                // and "custom".
                if (preset.name == row.protocol) {
                    // Overwrites whatever the row says: "noip" has the key "myipv6" and gets true,
                    // "dyn" has none and gets false.
                    row.ipv6 = !preset.ipv6Key.empty();
                    row.accountWideHost = preset.accountWideHost;
                }
            }
        }
        return all;
    }();
    return rows;
}

} // namespace

std::span<const ProviderSetup> ProviderSetups() {
    return Rows();
}

// An empty value finds the built-in service because that row's protocol is empty too. The caller
// has to check for null, which an unknown value gives.
const ProviderSetup* SetupFor(std::string_view protocol) {
    for (const ProviderSetup& row : Rows()) {
        if (ascii::EqualIgnoringCase(row.protocol, protocol)) {
            return &row;
        }
    }
    return nullptr;
}

std::string ProviderDisplayName(std::string_view protocolValue) {
    // Empty is turned away before the lookup, which would otherwise return the built-in service's
    // row and its pick list name. "NOIP" finds the "noip" row and gives "No-IP"; an unknown value
    // gives null and so an empty string.
    const ProviderSetup* row = protocolValue.empty() ? nullptr : SetupFor(protocolValue);
    return row && !row->protocol.empty() ? std::string(row->name) : std::string();
}

} // namespace quorvik
