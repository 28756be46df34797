#include "update/ServiceAddress.h"

#include "http/HttpUrl.h"
#include "platform/AsciiText.h"

#include <algorithm>

namespace quorvik {

namespace {

ServiceAddress Refused(std::string problem) {
    return ServiceAddress{{}, std::move(problem)};
}

bool IsPrintableAscii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F;
}

} // namespace

bool LooksLikeACommentAfterTheValue(std::string_view value) {
    for (std::size_t semicolon = value.find(';'); semicolon != std::string_view::npos;
         semicolon = value.find(';', semicolon + 1)) {
        if (semicolon > 0 && (value[semicolon - 1] == ' ' || value[semicolon - 1] == '\t')) {
            return true;
        }
    }
    return false;
}

ServiceAddress ReadServiceAddress(std::string_view text, std::string_view defaultScheme) {
    if (LooksLikeACommentAfterTheValue(text)) {
        // The file has no comments after values: the comment is read as part of the address.
        return Refused("Looks like a comment after the value (comments go on lines of their own)");
    }
    if (text.find_first_of(" \t") != std::string_view::npos) {
        return Refused("Has blanks");
    }
    if (text.empty() || !std::all_of(text.begin(), text.end(), IsPrintableAscii)) {
        return Refused("Not a host name");
    }
    std::string full(text);
    if (full.find("://") == std::string::npos) {
        if (defaultScheme.empty()) {
            return Refused("No scheme (http:// or https://)");
        }
        full = std::string(defaultScheme) + "://" + full;
    }
    const std::size_t separator = full.find("://");
    const std::string scheme = ascii::ToLower(std::string_view(full).substr(0, separator));
    if (scheme != "http" && scheme != "https") {
        return Refused("Not http:// or https://");
    }
    const std::size_t authorityStart = separator + 3;
    const std::size_t authorityEnd = full.find_first_of("/?#", authorityStart);
    // A path or a query would change what every request asks for.
    if (authorityEnd != std::string::npos && full.substr(authorityEnd) != "/") {
        return Refused("Has a path");
    }
    const std::string authority = full.substr(authorityStart, authorityEnd - authorityStart);
    const auto url = ParseHttpUrl(scheme + "://" + authority + "/");
    if (!url) {
        return Refused("Not a host name and port");
    }
    return ServiceAddress{url->scheme + "://" + url->host + (url->port.empty() ? "" : ":" + url->port), {}};
}

} // namespace quorvik
