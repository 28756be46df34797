#pragma once

#include "update/UpdateExchange.h"

#include <string>

namespace quorvik {

// How a test update of `host` ended, in plain words for the Host Settings dialog: what happened,
// then what to do about it. Made from the kind of ending, never from the Debug page's words; the
// provider's own words are quoted where they are all there is to go by. Never a secret or a URL.
std::string HostTestWords(const std::string& host, const ExchangeEnding& ending);

// The words while the test waits for the update under way to end.
inline constexpr const char* kHostTestWaiting = "Waiting for the update under way to end...";
// The words when no current address is known, so that the test has nothing to send.
inline constexpr const char* kHostTestNoAddress =
    "No current address is known yet: connect to the Internet, then test again.";

} // namespace quorvik
