#include "address/PublicAddress.h"

namespace quorvik {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads "n.n.n.n" at `at`; no value unless it is exactly that, each number 0 to 255 in at most
// three digits, and nothing but a non-digit, non-point follows.
std::optional<std::array<std::uint8_t, 4>> QuadAt(std::string_view text, std::size_t at) {
    std::array<std::uint8_t, 4> address{};
    for (std::size_t part = 0; part < 4; ++part) {
        if (part > 0) {
            if (at >= text.size() || text[at] != '.') {
                return std::nullopt;
            }
            ++at;
        }
        unsigned value = 0;
        std::size_t digits = 0;
        while (at < text.size() && IsDigit(text[at]) && digits < 4) {
            value = value * 10 + static_cast<unsigned>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0 || digits > 3 || value > 255) {
            return std::nullopt;
        }
        address[part] = static_cast<std::uint8_t>(value);
    }
    if (at < text.size() && (IsDigit(text[at]) || (text[at] == '.' && at + 1 < text.size() && IsDigit(text[at + 1])))) {
        return std::nullopt;
    }
    return address;
}

} // namespace

std::optional<std::array<std::uint8_t, 4>> FirstDottedQuad(std::string_view body) {
    for (std::size_t at = 0; at < body.size(); ++at) {
        const bool starts = IsDigit(body[at]) && (at == 0 || (!IsDigit(body[at - 1]) && body[at - 1] != '.'));
        if (!starts) {
            continue;
        }
        if (auto address = QuadAt(body, at)) {
            return address;
        }
    }
    return std::nullopt;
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
