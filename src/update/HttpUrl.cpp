#include "update/HttpUrl.h"

#include "platform/AsciiText.h"

#include <algorithm>

namespace quorvik {

namespace {

bool IsSafeUrlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F;
}

bool AllSafe(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsSafeUrlByte);
}

bool IsHostNameByte(char c) {
    return ascii::IsLetterOrDigit(c) || c == '-' || c == '.' || c == '_';
}

bool IsIpv6LiteralByte(char c) {
    return ascii::IsHexDigit(c) || c == ':' || c == '.';
}

bool IsValidPort(std::string_view port) {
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
        if (close == std::string_view::npos || close < 2) {
            return false;
        }
        const auto inside = authority.substr(1, close - 1);
        if (!std::all_of(inside.begin(), inside.end(), IsIpv6LiteralByte)) {
            return false;
        }
        url.host = std::string(authority.substr(0, close + 1));
        rest = authority.substr(close + 1);
    } else {
        const auto colon = authority.find(':');
        const auto host = authority.substr(0, colon);
        if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostNameByte)) {
            return false;
        }
        url.host = std::string(host);
        rest = colon == std::string_view::npos ? std::string_view() : authority.substr(colon);
    }
    if (rest.empty()) {
        return true;
    }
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
    if (location.empty() || !AllSafe(location)) {
        return std::nullopt;
    }
    if (HasScheme(location)) {
        return ParseHttpUrl(location);
    }
    if (location.starts_with("//")) {
        return ParseHttpUrl(base.scheme + ":" + std::string(location));
    }
    HttpUrl target = base;
    if (location.front() == '/') {
        target.pathAndQuery = std::string(location);
    } else if (location.front() == '?') {
        target.pathAndQuery = std::string(PathOnly(base.pathAndQuery)) + std::string(location);
    } else {
        const auto path = PathOnly(base.pathAndQuery);
        target.pathAndQuery = std::string(path.substr(0, path.rfind('/') + 1)) + std::string(location);
    }
    return target;
}

} // namespace quorvik
