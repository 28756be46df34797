#pragma once

#include <algorithm>
#include <string>
#include <string_view>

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

// Folds only the bytes that differ: the settings walk compares every host's names each second, and
// they are nearly always spelt alike.
constexpr bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return x == y || ToLower(x) == ToLower(y); });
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
