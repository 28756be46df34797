/*
 * Splits absolute http and https URLs into the parts of HttpUrl and works out where a Location
 * leads from a given base. ParseHttpUrl cuts the fragment, checks every remaining byte, then takes
 * scheme, authority and path in turn; ParseAuthority accepts only hosts that pass one of the
 * strict host checks. ResolveLocation sends references that name a host back through ParseHttpUrl,
 * while the others replace just the path and query of a copy of the base. Both give no value
 * instead of repairing bad input.
 */
#include "http/HttpUrl.h"

#include "platform/AsciiText.h"

#include <algorithm>

namespace quorvik {

namespace {

// Blanks, control bytes, DEL and everything from 0x80 up fall outside the range, so no text that
// passes can hold a CR or LF that would end a request line early.
bool IsSafeUrlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F;
}

bool AllSafe(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsSafeUrlByte);
}

bool IsHostNameByte(char c) {
    return ascii::IsLetterOrDigit(c) || c == '-';
}

// Four decimal numbers up to 255, without leading zeros, which some resolvers read as octal.
bool IsDottedQuad(std::string_view text) {
    for (int part = 0; part < 4; ++part) {
        const auto dot = text.find('.');
        const auto number = text.substr(0, dot);
        // The order matters: with one to three digits assured, std::stoi can neither throw nor
        // overflow.
        if (number.empty() || number.size() > 3 || !std::all_of(number.begin(), number.end(), ascii::IsDigit) ||
            (number.size() > 1 && number.front() == '0') || std::stoi(std::string(number)) > 255) {
            return false;
        }
        // The dot has to be missing at the fourth number and nowhere else: "1.2.3" fails at the
        // third, "1.2.3.4.5" and "1.2.3.4." at the fourth.
        if ((dot == std::string_view::npos) != (part == 3)) {
            return false;
        }
        text.remove_prefix(dot == std::string_view::npos ? text.size() : dot + 1);
    }
    return true;
}

// Labels of letters, digits and inner hyphens, none empty. The last one begins with a letter, as
// every top-level name does: a name such as "1.2.3" or "0x7f000001" would reach the resolver as
// the address it spells in another form.
bool IsHostName(std::string_view name) {
    if (name.empty() || name.size() > 253) {
        return false;
    }
    std::string_view label;
    while (true) {
        const auto dot = name.find('.');
        label = name.substr(0, dot);
        // An empty label also covers a final dot: "example.com." leaves an empty text after its
        // last dot and is refused.
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            !std::all_of(label.begin(), label.end(), IsHostNameByte)) {
            return false;
        }
        if (dot == std::string_view::npos) {
            break;
        }
        name.remove_prefix(dot + 1);
    }
    // After the loop, label holds the last label, which is known not to be empty.
    return ascii::IsLetter(label.front());
}

bool IsHexGroup(std::string_view group) {
    return !group.empty() && group.size() <= 4 && std::all_of(group.begin(), group.end(), ascii::IsHexDigit);
}

// Eight groups of hex digits, or fewer with one "::" for the zeros left out; the last two may be
// written as a dotted quad.
bool IsIpv6Literal(std::string_view text) {
    int groups = 0;
    bool elided = false;
    if (text.starts_with("::")) {
        elided = true;
        text.remove_prefix(2);
    }
    while (!text.empty()) {
        const auto colon = text.find(':');
        const auto part = text.substr(0, colon);
        if (colon == std::string_view::npos) {
            if (IsDottedQuad(part)) {
                groups += 2;
            } else if (IsHexGroup(part)) {
                ++groups;
            } else {
                return false;
            }
            break;
        }
        if (!IsHexGroup(part)) {
            return false;
        }
        ++groups;
        text.remove_prefix(colon + 1);
        // One colon is already removed, so another one here completes a "::". A second "::" is
        // refused because the zeros could then be shared out in more than one way.
        if (text.starts_with(":")) {
            if (elided) {
                return false;
            }
            elided = true;
            text.remove_prefix(1);
        } else if (text.empty()) {
            return false; // a final single colon
        }
    }
    // A "::" stands for at least one group, hence at most seven beside it. "::" alone has none and
    // passes; "1:2:3" has three without it and fails.
    return elided ? groups <= 7 : groups == 8;
}

bool IsValidPort(std::string_view port) {
    // Five digits at most keep std::stoi within int, so the range test below sees the true number.
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), ascii::IsDigit)) {
        return false;
    }
    const int value = std::stoi(std::string(port));
    return value >= 1 && value <= 65535;
}

// Host and optional port, written "host", "host:port", "[v6]" or "[v6]:port".
bool ParseAuthority(std::string_view authority, HttpUrl& url) {
    std::string_view rest;
    if (!authority.empty() && authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        if (!IsIpv6Literal(authority.substr(1, close - 1))) {
            return false;
        }
        url.host = std::string(authority.substr(0, close + 1));
        rest = authority.substr(close + 1);
    } else {
        // Cutting at the first colon also refuses IPv6 without brackets: "2001:db8::1" leaves
        // "2001" as the host, which is neither a dotted quad nor a name ending in a label that
        // begins with a letter.
        const auto colon = authority.find(':');
        const auto host = authority.substr(0, colon);
        if (!IsDottedQuad(host) && !IsHostName(host)) {
            return false;
        }
        url.host = std::string(host);
        rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
    }
    if (rest.empty()) {
        return true;
    }
    // A colon with nothing after it is refused as well, since IsValidPort takes no empty text.
    if (rest.front() != ':' || !IsValidPort(rest.substr(1))) {
        return false;
    }
    url.port = std::string(rest.substr(1));
    return true;
}

std::string_view WithoutFragment(std::string_view text) {
    return text.substr(0, text.find('#'));
}

std::string_view PathOnly(std::string_view pathAndQuery) {
    return pathAndQuery.substr(0, pathAndQuery.find('?'));
}

// "http:", "ftp:", "mailto:"... before any "/", "?" or "#".
bool HasScheme(std::string_view reference) {
    const auto colon = reference.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return false;
    }
    const auto scheme = reference.substr(0, colon);
    return ascii::IsLetter(scheme.front()) && std::all_of(scheme.begin(), scheme.end(), [](char c) {
               return ascii::IsLetterOrDigit(c) || c == '+' || c == '-' || c == '.';
           });
}

} // namespace

std::string HttpUrl::Text() const {
    return scheme + "://" + host + (port.empty() ? "" : ":" + port) + pathAndQuery;
}

std::optional<HttpUrl> ParseHttpUrl(std::string_view text) {
    // Cut before the byte check, so blanks or non-ASCII bytes in a fragment do not spoil the URL.
    text = WithoutFragment(text);
    if (!AllSafe(text)) {
        return std::nullopt;
    }
    const auto separator = text.find("://");
    if (separator == std::string_view::npos) {
        return std::nullopt;
    }
    HttpUrl url;
    url.scheme = ascii::ToLower(text.substr(0, separator));
    if (url.scheme != "http" && url.scheme != "https") {
        return std::nullopt;
    }
    const auto afterScheme = text.substr(separator + 3);
    // A query may follow the host directly, so "?" ends the authority too. Only that part is
    // searched for "@", which stays allowed in the path.
    const auto authorityEnd = afterScheme.find_first_of("/?");
    const auto authority = afterScheme.substr(0, authorityEnd);
    // A user name or password in the address would be sent as credentials.
    if (authority.find('@') != std::string_view::npos || !ParseAuthority(authority, url)) {
        return std::nullopt;
    }
    const auto rest = authorityEnd == std::string_view::npos ? std::string_view() : afterScheme.substr(authorityEnd);
    url.pathAndQuery = (rest.empty() || rest.front() == '?') ? "/" + std::string(rest) : std::string(rest);
    return url;
}

std::optional<HttpUrl> ResolveLocation(const HttpUrl& base, std::string_view location) {
    location = WithoutFragment(location);
    // A location that is only a fragment, such as "#top", is empty by now and gives no target.
    if (location.empty() || !AllSafe(location)) {
        return std::nullopt;
    }
    if (HasScheme(location)) {
        return ParseHttpUrl(location);
    }
    if (location.starts_with("//")) {
        // Tested before the single "/" below, which would otherwise take "//host/x" for a path on
        // the base's host.
        return ParseHttpUrl(base.scheme + ":" + std::string(location));
    }
    HttpUrl target = base;
    if (location.front() == '/') {
        target.pathAndQuery = std::string(location);
    } else if (location.front() == '?') {
        // The base's own query is dropped first: "/a/b?x=1" with "?y=2" gives "/a/b?y=2".
        target.pathAndQuery = std::string(PathOnly(base.pathAndQuery)) + std::string(location);
    } else {
        const auto path = PathOnly(base.pathAndQuery);
        // Everything after the last "/" of the path is replaced: "/a/b?x=/c" with "d" gives
        // "/a/d", as PathOnly keeps the slash in the query out of the search. Dot segments are not
        // folded, so "../d" gives "/a/../d".
        target.pathAndQuery = std::string(path.substr(0, path.rfind('/') + 1)) + std::string(location);
    }
    return target;
}

} // namespace quorvik
