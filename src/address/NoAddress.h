#pragma once

namespace quorvik {

// The address that stands for "no usable address": the detector holds it until its first poll,
// dial-up mode gives it while no link has an address, and a check-IP service gives it until it
// has answered. It is still a text like any other wherever it shows or goes (the current-address
// field, the notification icon's tip, a forced update's request, "lasttried"), and the update
// cycle neither turns the icon green for it nor updates a host for it by itself. The empty text
// of a failed host-name lookup is a different thing: an ordinary address to the cycle.
inline constexpr char kNoAddress[] = "127.0.0.1";

} // namespace quorvik
