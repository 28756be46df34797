#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace quorvik {

// An HTTP date in any of the three forms that servers send ("Sun, 06 Nov 1994 08:49:37 GMT",
// the older "Sunday, 06-Nov-94 08:49:37 GMT" and "Sun Nov  6 08:49:37 1994"), as seconds since
// 1970 UTC. None for anything else.
std::optional<std::chrono::seconds> ParseHttpDate(std::string_view text);

// The wait that a reply's Retry-After value asks for: a number of seconds, or an HTTP date that
// counts from the reply's own Date line when that can be read (the server's clock against its own
// date, whatever this machine's clock says), else from `now`. A date already past asks for no
// wait. None when the value is neither form.
std::optional<std::chrono::seconds> RetryAfterWait(std::string_view retryAfter, std::string_view date,
                                                   std::chrono::seconds now);

} // namespace quorvik
