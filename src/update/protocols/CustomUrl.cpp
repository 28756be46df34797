#include "update/protocols/CustomUrl.h"

#include "http/HttpUrl.h"
#include "platform/AsciiText.h"
#include "platform/SecretText.h"
#include "update/ServiceAddress.h"
#include "update/UpdateUrl.h"

#include <algorithm>
#include <optional>

namespace quorvik {

namespace {

constexpr std::string_view kKnownPlaceholders = "%h %u %p %i %6, %% or % and two hex digits";

bool IsPrintableAscii(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte < 0x7F;
}

bool IsSchemeByte(char c) {
    return ascii::IsLetterOrDigit(c) || c == '+' || c == '-' || c == '.';
}

// The length of a leading "scheme://", or 0 when the template does not begin with one.
std::size_t SchemePrefixLength(std::string_view text) {
    const std::size_t separator = text.find("://");
    if (separator == std::string_view::npos || separator == 0 || !ascii::IsLetter(text.front())) {
        return 0;
    }
    const std::string_view scheme = text.substr(0, separator);
    return std::all_of(scheme.begin(), scheme.end(), IsSchemeByte) ? separator + 3 : 0;
}

std::optional<std::string_view> ValueOf(char placeholder, const CustomUrlValues& values) {
    switch (placeholder) {
    case 'h':
        return values.host;
    case 'u':
        return values.login;
    case 'p':
        return values.secret;
    case 'i':
        return values.address;
    case '6':
        return values.address6;
    default:
        return std::nullopt;
    }
}

std::size_t EncodedSize(const CustomUrlValues& values) {
    // Each byte takes three at most; reserving that keeps the buffer from moving, which would
    // leave a copy of the secret behind in freed memory.
    return 3 * (values.host.size() + values.login.size() + values.secret.size() + values.address.size() +
                values.address6.size());
}

void AppendEncoded(std::string& url, std::string_view value) {
    std::string encoded = PercentEncode(value);
    url += encoded;
    WipeSecret(encoded);
}

std::string UnknownPlaceholder(std::string_view rest) {
    if (rest.size() < 2) {
        return "Ends in a lone % (" + std::string(kKnownPlaceholders) + ")";
    }
    const std::string shown = IsPrintableAscii(rest[1]) ? std::string(rest.substr(0, 2)) : std::string("%");
    return "Unknown placeholder " + shown + " (" + std::string(kKnownPlaceholders) + ")";
}

struct Filled {
    std::string url;
    std::string problem;
};

// Walks the template once: the scheme and the host are copied as they stand (a "%" there is
// refused), and from the end of the host on each "%" is read as told in the header.
Filled Fill(std::string_view urlTemplate, const CustomUrlValues& values) {
    Filled filled;
    std::string& url = filled.url;
    url.reserve(urlTemplate.size() + 8 + EncodedSize(values));
    const std::size_t schemeLength = SchemePrefixLength(urlTemplate);
    if (schemeLength == 0) {
        url += "https://";
    }
    const std::size_t authorityEnd = urlTemplate.find_first_of("/?#", schemeLength);
    const std::string_view head = urlTemplate.substr(0, authorityEnd);
    if (const std::size_t percent = head.find('%'); percent != std::string_view::npos) {
        filled.problem = ValueOf(percent + 1 < head.size() ? head[percent + 1] : '\0', values)
                             ? "Placeholder " + std::string(head.substr(percent, 2)) +
                                   " before the path (a value must not choose the server)"
                             : std::string("Not a host name and port");
        return filled;
    }
    url += head;
    std::string_view rest =
        authorityEnd == std::string_view::npos ? std::string_view() : urlTemplate.substr(authorityEnd);
    while (!rest.empty()) {
        const std::size_t percent = rest.find('%');
        url += rest.substr(0, percent);
        if (percent == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(percent);
        if (rest.size() >= 2 && rest[1] == '%') {
            url += "%25";
        } else if (const auto value = rest.size() >= 2 ? ValueOf(rest[1], values) : std::nullopt) {
            AppendEncoded(url, *value);
        } else if (rest.size() >= 3 && ascii::IsHexDigit(rest[1]) && ascii::IsHexDigit(rest[2])) {
            url += rest.substr(0, 3);
            rest.remove_prefix(3);
            continue;
        } else {
            filled.problem = UnknownPlaceholder(rest);
            WipeSecret(url);
            return filled;
        }
        rest.remove_prefix(2);
    }
    return filled;
}

} // namespace

std::string CustomUrlProblem(std::string_view urlTemplate) {
    if (urlTemplate.empty()) {
        return "No URL";
    }
    if (LooksLikeACommentAfterTheValue(urlTemplate)) {
        // The file has no comments after values: the comment would be read as part of the URL.
        return "Looks like a comment after the value (comments go on lines of their own)";
    }
    if (urlTemplate.find_first_of(" \t") != std::string_view::npos) {
        return "Has blanks";
    }
    if (!std::all_of(urlTemplate.begin(), urlTemplate.end(), IsPrintableAscii)) {
        return "Has bytes that a URL cannot carry";
    }
    const std::size_t schemeLength = SchemePrefixLength(urlTemplate);
    if (schemeLength != 0) {
        const std::string scheme = ascii::ToLower(urlTemplate.substr(0, schemeLength - 3));
        if (scheme != "http" && scheme != "https") {
            return "Not http:// or https://";
        }
    }
    // Empty values stand for any: encoded, a value never adds a byte that would change how the
    // URL parses or where it leads.
    Filled filled = Fill(urlTemplate, CustomUrlValues{});
    if (!filled.problem.empty()) {
        return filled.problem;
    }
    const std::string_view afterScheme = std::string_view(filled.url).substr(filled.url.find("://") + 3);
    if (afterScheme.substr(0, afterScheme.find_first_of("/?#")).find('@') != std::string_view::npos) {
        return "Has a login or password before the host";
    }
    if (!ParseHttpUrl(filled.url)) {
        return "Not a host name and port";
    }
    return {};
}

CustomUrl ExpandCustomUrl(std::string_view urlTemplate, const CustomUrlValues& values) {
    if (std::string problem = CustomUrlProblem(urlTemplate); !problem.empty()) {
        return CustomUrl{{}, std::move(problem)};
    }
    return CustomUrl{Fill(urlTemplate, values).url, {}};
}

bool CustomUrlCarriesAddress(std::string_view urlTemplate) {
    // Filled with an address and without one, a template that has no %i gives one URL.
    return Fill(urlTemplate, CustomUrlValues{{}, {}, {}, "0"}).url != Fill(urlTemplate, CustomUrlValues{}).url;
}

bool CustomUrlCarriesAddress6(std::string_view urlTemplate) {
    return Fill(urlTemplate, CustomUrlValues{{}, {}, {}, {}, "0"}).url != Fill(urlTemplate, CustomUrlValues{}).url;
}

CustomReplyOutcome ReadCustomReply(int status, std::string_view body, std::string_view successText) {
    if (status == 401 || status == 403) {
        return CustomReplyOutcome::InvalidPassword;
    }
    if (status < 200 || status > 299) {
        return CustomReplyOutcome::HttpError;
    }
    if (successText.empty() || body.find(successText) != std::string_view::npos) {
        return CustomReplyOutcome::Confirmed;
    }
    return CustomReplyOutcome::SuccessTextMissing;
}

} // namespace quorvik
