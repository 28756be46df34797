#pragma once

#include <string_view>

// The settings file's names, and the defaults that their readers pass, in one table: every reader
// and writer takes its section, key and default from here.
namespace quorvik::keys {

// The program's own section; every other section is a host.
inline constexpr std::string_view kConfigSection = "config";
// In the program's own section: the connection type as decimal text, 0 dial-up, 1 cable/DSL.
inline constexpr std::string_view kConnection = "connection";
// Read at start-up; any value other than 0 and 1 makes the connection question come up.
inline constexpr int kConnectionUnset = -1;

// In a host's section.
inline constexpr std::string_view kPassword = "password";
inline constexpr std::string_view kLastTried = "lasttried";
inline constexpr std::string_view kLastUpdate = "lastupdate";
inline constexpr std::string_view kPointsTo = "pointsto";

// What the update cycle and the update request read for a missing "password", "lasttried" or
// "pointsto". No address equals it, so a host that lacks both addresses counts as out of date.
inline constexpr std::string_view kNotYetKnown = "nada";
// What the status page shows for a host with no attempt, and with no confirmed address, yet.
inline constexpr std::string_view kNeverTried = "Never";
inline constexpr std::string_view kNothingConfirmed = "Nothing";

} // namespace quorvik::keys
