#include "update/protocols/TokenReplies.h"

#include "platform/SecretText.h"
#include "update/UrlSecrets.h"

namespace quorvik {

std::string ShownReplyLine(std::string_view body, std::string_view secret, std::size_t maxLength) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const std::size_t start = body.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) {
        return {};
    }
    std::string_view line = body.substr(start);
    line = line.substr(0, line.find_first_of("\r\n"));
    line = line.substr(0, line.find_last_not_of(" \t") + 1);
    // Masked before it is cut, so that no part of the secret stays where the cut falls.
    const std::string masked = MaskSecretInUrl(line, secret);
    std::string shown;
    for (const char c : std::string_view(masked).substr(0, maxLength)) {
        shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    if (masked.size() > maxLength) {
        shown += "...";
    }
    return shown;
}

void ExchangeSecret::Keep(std::string_view secret) {
    Wipe();
    value_.assign(secret);
}

void ExchangeSecret::Wipe() {
    WipeSecret(value_);
}

} // namespace quorvik
