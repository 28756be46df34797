#include "settings/IniInteger.h"

#include <charconv>

namespace quorvik {

std::optional<int> ParseIniInteger(std::string_view text) {
    // from_chars takes "-" but not "+"; a lone sign or a second sign is still refused below.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

} // namespace quorvik
