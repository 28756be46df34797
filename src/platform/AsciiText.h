#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

// ASCII letters, digits and letter case for names that the program checks or matches without
// regard to case: settings sections and keys, host names, URL schemes, HTTP header names. Only 'A'
// to 'Z' fold and only ASCII bytes are letters or digits, whatever the user's locale, so that the
// same names match and pass on every machine.
// Standard library only, so that the logic and every backend can share it.
namespace quorvik::ascii {

constexpr bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

constexpr bool IsLetterOrDigit(char c) {
    return IsLetter(c) || IsDigit(c);
}

constexpr bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// The C0 controls and DEL: a NUL, a tab, a line break.
constexpr bool IsControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 32 || byte == 127;
}

constexpr bool HoldsControl(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return IsControl(c); });
}

constexpr char ToLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// ToLower on each of eight bytes at once, for hashing names a word at a time: the high bit of a
// byte marks where it is 'A' to 'Z' (from 'A' on, and not beyond 'Z', and not above 127), and
// that mark, shifted to the case bit, makes the letter small.
constexpr std::uint64_t ToLowerEachByte(std::uint64_t bytes) {
    constexpr std::uint64_t kEach = 0x0101010101010101u;
    const std::uint64_t low7 = bytes & (0x7F * kEach); // adding to it carries into no other byte
    const std::uint64_t fromA = low7 + (0x80 - 'A') * kEach;
    const std::uint64_t beyondZ = low7 + (0x80 - 'Z' - 1) * kEach;
    const std::uint64_t capital = fromA & ~beyondZ & ~bytes & (0x80 * kEach);
    return bytes | (capital >> 2);
}

inline void ToLowerInPlace(std::string& text) {
    for (char& c : text) {
        c = ToLower(c);
    }
}

inline std::string ToLower(std::string_view text) {
    std::string lower(text);
    ToLowerInPlace(lower);
    return lower;
}

// The eight bytes from there on as one word, in the machine's byte order.
inline std::uint64_t WordAt(const char* bytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A text of four to eight bytes as one word: its first four bytes and its last four, which overlap
// when it is shorter than eight.
inline std::uint64_t HalvesOf(std::string_view text) {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::memcpy(&low, text.data(), sizeof low);
    std::memcpy(&high, text.data() + text.size() - 4, sizeof high);
    return low | (std::uint64_t{high} << 32);
}

// Eight bytes a step (a shorter name as its two halves), folded only where they differ: the
// settings walk compares every host's names each second, and they are nearly always spelt alike.
// The last step may overlap the one before.
constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const auto sameWord = [](std::uint64_t x, std::uint64_t y) {
        return x == y || ToLowerEachByte(x) == ToLowerEachByte(y);
    };
    if (!std::is_constant_evaluated() && a.size() >= 4) {
        if (a.size() < 8) {
            return sameWord(HalvesOf(a), HalvesOf(b));
        }
        for (std::size_t at = 0;; at += 8) {
            at = std::min(at, a.size() - 8);
            if (!sameWord(WordAt(a.data() + at), WordAt(b.data() + at))) {
                return false;
            }
            if (at + 8 == a.size()) {
                return true;
            }
        }
    }
    return std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return x == y || ToLower(x) == ToLower(y); });
}

constexpr bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Byte order after folding, bytes taken as unsigned as std::string orders them.
constexpr bool LessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(ToLower(x)) < static_cast<unsigned char>(ToLower(y));
    });
}

} // namespace quorvik::ascii
