#include "address/IpAddress.h"

#include "address/PublicAddress.h"
#include "platform/AsciiText.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace quorvik {

namespace {

using Bytes = std::array<std::uint8_t, 16>;

constexpr Bytes kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

std::optional<std::array<std::uint8_t, 4>> ParseIpv4(std::string_view text) {
    std::array<std::uint8_t, 4> address{};
    std::size_t at = 0;
    for (std::size_t part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.') {
                return std::nullopt;
            }
            ++at;
        }
        const std::size_t start = at;
        unsigned value = 0;
        while (at < text.size() && ascii::IsDigit(text[at]) && at - start < 3) {
            value = value * 10 + static_cast<unsigned>(text[at] - '0');
            ++at;
        }
        const std::size_t digits = at - start;
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == '0')) {
            return std::nullopt;
        }
        address[part] = static_cast<std::uint8_t>(value);
    }
    if (at != text.size()) {
        return std::nullopt;
    }
    return address;
}

std::optional<unsigned> ParseGroup(std::string_view group) {
    if (group.empty() || group.size() > 4) {
        return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : group) {
        if (!ascii::IsHexDigit(c)) {
            return std::nullopt;
        }
        value = value * 16 + static_cast<unsigned>(ascii::IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return value;
}

// The groups of one side of "::" (or of the whole address), the last of which may be an IPv4
// address standing for two groups.
std::optional<std::vector<unsigned>> ParseGroups(std::string_view text, bool mayEndInIpv4) {
    std::vector<unsigned> groups;
    if (text.empty()) {
        return groups;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t colon = text.find(':', start);
        const std::string_view piece = text.substr(start, colon == std::string_view::npos ? colon : colon - start);
        if (colon == std::string_view::npos && mayEndInIpv4 && piece.find('.') != std::string_view::npos) {
            const auto ipv4 = ParseIpv4(piece);
            if (!ipv4) {
                return std::nullopt;
            }
            groups.push_back((*ipv4)[0] << 8 | (*ipv4)[1]);
            groups.push_back((*ipv4)[2] << 8 | (*ipv4)[3]);
            return groups;
        }
        const auto group = ParseGroup(piece);
        if (!group) {
            return std::nullopt;
        }
        groups.push_back(*group);
        if (colon == std::string_view::npos) {
            return groups;
        }
        start = colon + 1;
    }
}

std::optional<Bytes> ParseIpv6(std::string_view text) {
    const std::size_t gap = text.find("::");
    std::optional<std::vector<unsigned>> head;
    std::optional<std::vector<unsigned>> tail;
    if (gap == std::string_view::npos) {
        head = ParseGroups(text, true);
        tail.emplace();
        if (!head || head->size() != 8) {
            return std::nullopt;
        }
    } else {
        if (text.find("::", gap + 1) != std::string_view::npos) {
            return std::nullopt;
        }
        head = ParseGroups(text.substr(0, gap), false);
        tail = ParseGroups(text.substr(gap + 2), true);
        // "::" stands for at least one group of zeros.
        if (!head || !tail || head->size() + tail->size() > 7) {
            return std::nullopt;
        }
    }
    Bytes bytes{};
    const auto put = [&bytes](std::size_t index, unsigned group) {
        bytes[2 * index] = static_cast<std::uint8_t>(group >> 8);
        bytes[2 * index + 1] = static_cast<std::uint8_t>(group & 0xFF);
    };
    for (std::size_t i = 0; i < head->size(); ++i) {
        put(i, (*head)[i]);
    }
    for (std::size_t i = 0; i < tail->size(); ++i) {
        put(8 - tail->size() + i, (*tail)[i]);
    }
    return bytes;
}

} // namespace

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
    if (const auto ipv4 = ParseIpv4(text)) {
        Bytes bytes = kMappedPrefix;
        std::copy(ipv4->begin(), ipv4->end(), bytes.begin() + 12);
        return IpAddress(bytes);
    }
    if (text.find(':') == std::string_view::npos) {
        return std::nullopt;
    }
    if (const auto ipv6 = ParseIpv6(text)) {
        return IpAddress(*ipv6);
    }
    return std::nullopt;
}

bool IpAddress::IsIpv4() const {
    return std::equal(kMappedPrefix.begin(), kMappedPrefix.begin() + 12, bytes_.begin());
}

std::string IpAddress::Text() const {
    if (IsIpv4()) {
        return std::to_string(bytes_[12]) + "." + std::to_string(bytes_[13]) + "." + std::to_string(bytes_[14]) + "." +
               std::to_string(bytes_[15]);
    }
    std::array<unsigned, 8> groups{};
    for (std::size_t i = 0; i < 8; ++i) {
        groups[i] = static_cast<unsigned>(bytes_[2 * i] << 8 | bytes_[2 * i + 1]);
    }
    // The longest run of two or more zero groups, the first of equal runs, becomes "::".
    std::size_t runStart = 8;
    std::size_t runLength = 1;
    for (std::size_t i = 0; i < 8;) {
        std::size_t j = i;
        while (j < 8 && groups[j] == 0) {
            ++j;
        }
        if (j - i > runLength) {
            runStart = i;
            runLength = j - i;
        }
        i = j == i ? i + 1 : j;
    }
    std::string text;
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == runStart) {
            text += "::";
            i += runLength - 1;
            continue;
        }
        if (!text.empty() && !text.ends_with(':')) {
            text += ':';
        }
        char group[5];
        std::snprintf(group, sizeof group, "%x", groups[i]);
        text += group;
    }
    return text;
}

bool IpAddress::IsPublic() const {
    if (IsIpv4()) {
        return IsPublicIpv4({bytes_[12], bytes_[13], bytes_[14], bytes_[15]});
    }
    const bool unspecifiedOrLoopback =
        std::all_of(bytes_.begin(), bytes_.begin() + 15, [](std::uint8_t byte) { return byte == 0; }) &&
        bytes_[15] <= 1;
    const bool linkOrSiteLocal = bytes_[0] == 0xFE && (bytes_[1] & 0x80) == 0x80; // fe80::/10, fec0::/10
    const bool uniqueLocal = (bytes_[0] & 0xFE) == 0xFC;                          // fc00::/7
    const bool multicast = bytes_[0] == 0xFF;
    return !(unspecifiedOrLoopback || linkOrSiteLocal || uniqueLocal || multicast);
}

} // namespace quorvik
