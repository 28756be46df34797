#include "address/PublicAddress.h"

#include "address/HostIpv6Address.h"
#include "address/IpAddress.h"

#include <algorithm>
#include <span>
#include <vector>

namespace quorvik {

namespace {

using Quad = std::array<std::uint8_t, 4>;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsAlphanumeric(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

struct FoundQuad {
    Quad address{};
    std::size_t begin = 0;
    std::size_t end = 0;
    bool leadingZeros = false;
};

// Reads "n.n.n.n" at `at`; no value unless it is exactly that, each number 0 to 255 in at most
// three digits, and nothing but a non-digit, non-point follows.
std::optional<FoundQuad> QuadAt(std::string_view text, std::size_t at) {
    FoundQuad found;
    found.begin = at;
    for (std::size_t part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.') {
                return std::nullopt;
            }
            ++at;
        }
        unsigned value = 0;
        std::size_t digits = 0;
        const std::size_t first = at;
        while (at < text.size() && IsDigit(text[at]) && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) {
            return std::nullopt;
        }
        found.leadingZeros = found.leadingZeros || (digits > 1 && text[first] == '0');
        found.address[part] = static_cast<std::uint8_t>(value);
    }
    if (at < text.size() && (IsDigit(text[at]) || (text[at] == '.' && at + 1 < text.size() && IsDigit(text[at + 1])))) {
        return std::nullopt;
    }
    found.end = at;
    return found;
}

std::vector<FoundQuad> DottedQuads(std::string_view body) {
    std::vector<FoundQuad> quads;
    for (std::size_t at = 0; at < body.size(); ++at) {
        const bool starts = IsDigit(body[at]) && (at == 0 || (!IsDigit(body[at - 1]) && body[at - 1] != '.'));
        if (!starts) {
            continue;
        }
        if (auto found = QuadAt(body, at)) {
            quads.push_back(*found);
            at = found->end;
        }
    }
    return quads;
}

// The words that name the address after them, lower case; a lower rank tells more. Each counts as
// a whole word ("ship" holds no "ip") and at the end of a longer phrase ("Your current IP").
struct Label {
    std::string_view words;
    int rank;
};
constexpr Label kIpv4Labels[] = {
    {"current ip address", 0},
    {"current ip", 0},
    {"your ip address", 0},
    {"your ip", 0},
    {"ip address", 1},
    {"ipv4 address", 1},
    {"ip", 1},
    {"ipv4", 1},
};
constexpr Label kIpv6Labels[] = {
    {"current ip address", 0},
    {"current ip", 0},
    {"your ip address", 0},
    {"your ip", 0},
    {"ip address", 1},
    {"ipv6 address", 1},
    {"ip", 1},
    {"ipv6", 1},
};
constexpr int kNoLabel = 2;

// Between a label and its address: blanks, a colon or equals sign, quotes (JSON's "ip":"..."),
// markup (<b>, </td><td>), and "is". Searched only this far back, so that a label cannot reach
// an address across the page.
constexpr std::size_t kLabelReach = 160;

// Where the text before `end` stops being what may stand between a label and its address.
std::size_t LabelEnd(std::string_view body, std::size_t end) {
    const std::size_t floor = end > kLabelReach ? end - kLabelReach : 0;
    while (end > floor) {
        const char c = body[end - 1];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ':' || c == '=' || c == '"' || c == '\'') {
            --end;
        } else if (c == '>') {
            const std::size_t open = body.substr(floor, end - floor).rfind('<');
            if (open == std::string_view::npos) {
                break;
            }
            end = floor + open;
        } else if (end - floor >= 2 && Lower(body[end - 2]) == 'i' && Lower(c) == 's' &&
                   (end - 2 == 0 || !IsAlphanumeric(body[end - 3]))) {
            end -= 2;
        } else {
            break;
        }
    }
    return end;
}

bool EndsWithWords(std::string_view text, std::string_view words) {
    if (text.size() < words.size()) {
        return false;
    }
    const std::size_t start = text.size() - words.size();
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (Lower(text[start + i]) != words[i]) {
            return false;
        }
    }
    return start == 0 || !IsAlphanumeric(text[start - 1]);
}

int LabelRank(std::string_view body, std::size_t begin, std::span<const Label> labels) {
    const std::string_view before = body.substr(0, LabelEnd(body, begin));
    int rank = kNoLabel;
    for (const Label& label : labels) {
        if (label.rank < rank && EndsWithWords(before, label.words)) {
            rank = label.rank;
        }
    }
    return rank;
}

bool IsHexDigit(char c) {
    return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f');
}

bool MayStandInIpv6(char c) {
    return IsHexDigit(c) || c == ':' || c == '.';
}

struct FoundIpv6 {
    platform::Ipv6Address address{};
    std::size_t begin = 0;
};

// Every IPv6 address in the text: a run of hex digits, colons and points (for an address that ends
// in a dotted quad) with at least two colons, that stands apart from letters and digits and reads
// as an address whole. IPv4-mapped addresses are IPv4 ones, and no answer here.
std::vector<FoundIpv6> Ipv6Addresses(std::string_view body) {
    std::vector<FoundIpv6> found;
    for (std::size_t at = 0; at < body.size();) {
        if (!MayStandInIpv6(body[at])) {
            ++at;
            continue;
        }
        if (at > 0 && IsAlphanumeric(body[at - 1])) {
            // Part of a word: the rest of it, colons and points included, is no address either.
            while (at < body.size() && (IsAlphanumeric(body[at]) || body[at] == ':' || body[at] == '.')) {
                ++at;
            }
            continue;
        }
        std::size_t end = at;
        while (end < body.size() && MayStandInIpv6(body[end])) {
            ++end;
        }
        std::string_view run = body.substr(at, end - at);
        // A sentence's full stop, or a colon after the address, is not part of it.
        while (!run.empty() && (run.back() == '.' || (run.back() == ':' && !run.ends_with("::")))) {
            run.remove_suffix(1);
        }
        const bool apart = end >= body.size() || !IsAlphanumeric(body[end]);
        if (apart && std::count(run.begin(), run.end(), ':') >= 2) {
            if (const auto address = IpAddress::Parse(run); address && !address->IsIpv4()) {
                found.push_back({address->Octets(), at});
            }
        }
        at = end;
    }
    return found;
}

} // namespace

CheckIp6Reading ReadCheckIp6Reply(std::string_view body) {
    const std::vector<FoundIpv6> found = Ipv6Addresses(body);
    if (found.empty()) {
        // A service reached over IPv4 names the IPv4 address: worth saying, since the cure differs.
        const std::vector<FoundQuad> quads = DottedQuads(body);
        if (!quads.empty()) {
            return {std::nullopt, "Not an IPv6 address: " + DottedQuad(quads.front().address)};
        }
        return {std::nullopt, "No IPv6 address in the reply"};
    }
    std::vector<int> ranks;
    for (const FoundIpv6& each : found) {
        ranks.push_back(LabelRank(body, each.begin, kIpv6Labels));
    }
    const int best = *std::min_element(ranks.begin(), ranks.end());
    std::optional<platform::Ipv6Address> global;
    std::optional<platform::Ipv6Address> first;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (ranks[i] != best) {
            continue;
        }
        first = first.value_or(found[i].address);
        if (!IsGlobalIpv6(found[i].address)) {
            continue;
        }
        if (global && *global != found[i].address) {
            return {std::nullopt, "More than one address"};
        }
        global = found[i].address;
    }
    if (!global) {
        return {std::nullopt, "Not a global IPv6 address: " + Ipv6Text(*first)};
    }
    return {global, {}};
}

CheckIpReading ReadCheckIpReply(std::string_view body) {
    const std::vector<FoundQuad> quads = DottedQuads(body);
    if (quads.empty()) {
        return {std::nullopt, "No address in the reply"};
    }
    std::vector<int> ranks;
    for (const FoundQuad& quad : quads) {
        ranks.push_back(LabelRank(body, quad.begin, kIpv4Labels));
    }
    const int best = *std::min_element(ranks.begin(), ranks.end());

    std::optional<Quad> publicAddress;
    std::optional<Quad> firstAddress;
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (ranks[i] != best) {
            continue;
        }
        const FoundQuad& quad = quads[i];
        if (quad.leadingZeros) {
            // 010 is 8 to some readers and 10 to others: neither is sent.
            return {std::nullopt,
                    "Leading zeros in an address: " + std::string(body.substr(quad.begin, quad.end - quad.begin))};
        }
        firstAddress = firstAddress.value_or(quad.address);
        if (!IsPublicIpv4(quad.address)) {
            continue;
        }
        if (publicAddress && *publicAddress != quad.address) {
            return {std::nullopt, "More than one address"};
        }
        publicAddress = quad.address;
    }
    if (!publicAddress) {
        return {std::nullopt, "Not a public address: " + DottedQuad(*firstAddress)};
    }
    return {publicAddress, {}};
}

bool IsPublicIpv4(const std::array<std::uint8_t, 4>& a) {
    const bool thisNetwork = a[0] == 0;
    const bool privateUse = a[0] == 10 || (a[0] == 172 && (a[1] & 0xF0) == 16) || (a[0] == 192 && a[1] == 168);
    const bool shared = a[0] == 100 && (a[1] & 0xC0) == 64;
    const bool loopback = a[0] == 127;
    const bool linkLocal = a[0] == 169 && a[1] == 254;
    const bool multicastOrReserved = a[0] >= 224;
    return !(thisNetwork || privateUse || shared || loopback || linkLocal || multicastOrReserved);
}

std::string DottedQuad(const std::array<std::uint8_t, 4>& a) {
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." + std::to_string(a[3]);
}

} // namespace quorvik
