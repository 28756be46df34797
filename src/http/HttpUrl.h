#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvik {

// An absolute http or https URL, split the way a request needs it.
struct HttpUrl {
    std::string scheme;       // "http" or "https", lower case
    std::string host;         // as written, an IPv6 literal with its brackets
    std::string port;         // digits, empty for the scheme's own port
    std::string pathAndQuery; // from the "/" after the host to the end, fragment removed

    std::string Text() const;
};

// Refuses anything a request line or a Host line could not carry safely: other schemes, user
// names or passwords in the address, blanks, control and non-ASCII bytes, ports out of range, and
// a host that is neither a host name, nor a dotted quad, nor a bracketed IPv6 address.
std::optional<HttpUrl> ParseHttpUrl(std::string_view text);

// The target of a Location header seen from `base`: absolute, scheme-relative ("//host/..."),
// path-absolute ("/..."), query-only ("?...") or relative to the base's folder.
std::optional<HttpUrl> ResolveLocation(const HttpUrl& base, std::string_view location);

} // namespace quorvik
