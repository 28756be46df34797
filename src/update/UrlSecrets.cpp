#include "update/UrlSecrets.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace quorvik {

namespace {

int HexValue(char c) {
    if (ascii::IsDigit(c)) {
        return c - '0';
    }
    return ascii::ToLower(c) - 'a' + 10;
}

// The byte that "%XY" at `at` stands for.
std::optional<char> EscapedByte(std::string_view url, std::size_t at) {
    if (at + 2 >= url.size() || url[at] != '%' || !ascii::IsHexDigit(url[at + 1]) || !ascii::IsHexDigit(url[at + 2])) {
        return std::nullopt;
    }
    return static_cast<char>(HexValue(url[at + 1]) * 16 + HexValue(url[at + 2]));
}

// Where each way of writing `byte` that begins at `at` ends.
void AddEnds(std::string_view url, std::size_t at, char byte, std::vector<std::size_t>& ends) {
    if (at >= url.size()) {
        return;
    }
    if (url[at] == byte || (byte == ' ' && url[at] == '+')) {
        ends.push_back(at + 1);
    }
    if (EscapedByte(url, at) == byte) {
        ends.push_back(at + 3);
    }
}

// The length of the longest spelling of the secret that begins at `start`, 0 when none does.
// Every byte may be raw or escaped, and "%25" may be an escaped "%" or the raw "%", "2", "5" of
// the secret itself: all ways are followed, each end position once.
std::size_t SpellingAt(std::string_view url, std::size_t start, std::string_view secret) {
    std::vector<std::size_t> reached{start};
    std::vector<std::size_t> next;
    for (const char byte : secret) {
        next.clear();
        for (const std::size_t at : reached) {
            AddEnds(url, at, byte, next);
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        if (next.empty()) {
            return 0;
        }
        reached.swap(next);
    }
    return reached.back() - start;
}

} // namespace

std::string MaskSecretInUrl(std::string_view url, std::string_view secret) {
    if (secret.empty()) {
        return std::string(url);
    }
    std::string shown;
    shown.reserve(url.size());
    std::size_t at = 0;
    while (at < url.size()) {
        if (const std::size_t length = SpellingAt(url, at, secret); length != 0) {
            shown += kSecretMask;
            at += length;
        } else {
            shown += url[at];
            ++at;
        }
    }
    return shown;
}

} // namespace quorvik
