#include "platform/Utf8Codec.h"

#include <cstddef>
#include <cstdint>

namespace quorvik::platform {

namespace {

bool IsHighSurrogate(std::uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(std::uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, std::uint32_t code) {
    if (code < 0x10000) {
        out += static_cast<char16_t>(code);
    } else {
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 | (code >> 10));
        out += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
    }
}

// What the first byte of a sequence of two to four bytes tells.
struct Lead {
    std::size_t length;
    std::uint32_t bits;  // the code point's bits that it carries
    std::uint32_t least; // the shortest form of a longer code point is the only one
};

std::optional<Lead> LeadOf(std::uint8_t byte) {
    if ((byte & 0xE0) == 0xC0) {
        return Lead{2, byte & 0x1Fu, 0x80};
    }
    if ((byte & 0xF0) == 0xE0) {
        return Lead{3, byte & 0x0Fu, 0x800};
    }
    if ((byte & 0xF8) == 0xF0) {
        return Lead{4, byte & 0x07u, 0x10000};
    }
    return std::nullopt;
}

// The code point of the UTF-8 sequence at `at`, which it steps past; no value for a byte that does
// not start a well-formed sequence of the shortest form.
std::optional<std::uint32_t> NextUtf8(std::string_view text, std::size_t& at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    if (byte(at) < 0x80) {
        return byte(at++);
    }
    const std::optional<Lead> lead = LeadOf(byte(at));
    if (!lead || text.size() - at < lead->length) {
        return std::nullopt;
    }
    std::uint32_t code = lead->bits;
    for (std::size_t i = 1; i < lead->length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            return std::nullopt;
        }
        code = (code << 6) | (byte(at + i) & 0x3Fu);
    }
    if (code < lead->least || code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code)) {
        return std::nullopt;
    }
    at += lead->length;
    return code;
}

} // namespace

std::optional<std::string> Utf8Codec::FromUtf16(std::u16string_view text) const {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        std::uint32_t code = text[at];
        if (IsHighSurrogate(code) && at + 1 < text.size() && IsLowSurrogate(text[at + 1])) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++at] - 0xDC00u);
        } else if (IsHighSurrogate(code) || IsLowSurrogate(code)) {
            return std::nullopt;
        }
        AppendUtf8(out, code);
    }
    return out;
}

std::optional<std::u16string> Utf8Codec::ToUtf16(std::string_view text) const {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::optional<std::uint32_t> code = NextUtf8(text, at);
        if (!code) {
            return std::nullopt;
        }
        AppendUtf16(out, *code);
    }
    return out;
}

} // namespace quorvik::platform
