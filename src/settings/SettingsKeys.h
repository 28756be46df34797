#pragma once

#include <cstdint>
#include <string_view>

// The settings file's names, and the defaults that their readers pass, in one table: every reader
// and writer takes its section, key and default from here.
namespace quorvik::keys {

// The program's own section; every other section is a host.
inline constexpr std::string_view kConfigSection = "config";
// In the program's own section: the connection type as decimal text, one of the two below.
inline constexpr std::string_view kConnection = "connection";
// The connection type's values, which also tell the update cycle where this machine's address
// comes from: the dial-up detector, or the machine's own host name.
inline constexpr std::uint8_t kDialup = 0;
inline constexpr std::uint8_t kCableDsl = 1;
// Read at start-up; any value other than kDialup and kCableDsl makes the connection question come up.
inline constexpr int kConnectionUnset = -1;
// In the program's own section, all optional and set by hand: the update service for every host
// that names none of its own ("http://" or "https://", a host name, a port); a service that tells
// the public address behind a router (an http or https address), one that tells the public IPv6
// address, and how often each is asked, in seconds.
inline constexpr std::string_view kService = "service";
inline constexpr std::string_view kCheckIp = "checkip";
inline constexpr std::string_view kCheckIp6 = "checkip6";
inline constexpr std::string_view kCheckEvery = "checkevery";
inline constexpr int kCheckEveryDefault = 300;
inline constexpr int kCheckEveryLeast = 60;

// In the program's own section, opt-in and set by hand (or by the Settings dialog): kOn in "log"
// writes every Debug line, dated, to kLogName beside the settings file as well; kOn in "watch"
// lists a section added to the file by another program and drops one removed, from the next tick on.
inline constexpr std::string_view kLog = "log";
inline constexpr std::string_view kWatch = "watch";
// kOn in "notify" shows a desktop notification once when a host is refused or has failed three
// times in a row, and once when it is confirmed again after that.
inline constexpr std::string_view kNotify = "notify";
inline constexpr int kOn = 1;
inline constexpr int kOff = 0;
inline constexpr std::string_view kLogName = "quorvik.log";

// In a host's section.
inline constexpr std::string_view kPassword = "password";
// A second secret of a host whose provider gives its IPv6 record a token of its own, kept as
// "password" is: written protected by the Host Settings dialog, or by hand in the clear.
inline constexpr std::string_view kPassword6 = "password6";
inline constexpr std::string_view kLastTried = "lasttried";
inline constexpr std::string_view kLastUpdate = "lastupdate";
inline constexpr std::string_view kPointsTo = "pointsto";
// The IPv6 twins of "lasttried" and "pointsto", kept only for a host that asks for IPv6.
inline constexpr std::string_view kLastTried6 = "lasttried6";
inline constexpr std::string_view kPointsTo6 = "pointsto6";
// Set by the Host Settings dialog or by hand in a host's section: the protocol (a name of the protocol table in
// src/update/protocols, or absent for the built-in one), the host's own update service, and the
// account name of a protocol that logs in.
inline constexpr std::string_view kProtocol = "protocol";
inline constexpr std::string_view kServer = "server";
inline constexpr std::string_view kLogin = "login";
// Set by hand in a Cloudflare host's section: its zone, as a name or as the zone's id (32 hex
// digits, which needs no look-up); absent: found by the host's parent names.
inline constexpr std::string_view kZone = "zone";
// Set by hand for a custom URL: text whose presence in the reply's body confirms the update.
inline constexpr std::string_view kSuccess = "success";
// Set by hand in a host's section: which address families it is updated for, "no" (absent: IPv4
// alone), "yes" (IPv4 and IPv6) or "only" (IPv6 alone). The built-in protocol takes IPv4 alone.
inline constexpr std::string_view kIpv6 = "ipv6";
// Set by hand in the section of a host of any protocol but the built-in one: after how many days
// since its last confirmed update the unchanged address is sent again (see update/HostRefresh.h).
// Only a host with a usable value gets "lastconfirmed", the UTC moment of its last confirmation.
inline constexpr std::string_view kRefresh = "refresh";
inline constexpr std::string_view kLastConfirmed = "lastconfirmed";
// Set in a host's section: "1" has the provider's own name servers asked, after each confirmed
// update, whether they answer the confirmed address; absent or any other value: they are not.
inline constexpr std::string_view kVerify = "verify";
inline constexpr std::string_view kVerifyOn = "1";
// Written after a reply that asks not to be sent again until the host is set up anew: the reply's
// word and a digest of the keys that set the host up; removed once an update goes through again.
inline constexpr std::string_view kRefused = "refused";

// What the update cycle and the update request read for a missing "password", "lasttried" or
// "pointsto". No address equals it, so a host that lacks both addresses counts as out of date.
inline constexpr std::string_view kNotYetKnown = "nada";
// What the status page shows for a host with no attempt, and with no confirmed address, yet.
inline constexpr std::string_view kNeverTried = "Never";
inline constexpr std::string_view kNothingConfirmed = "Nothing";

} // namespace quorvik::keys
