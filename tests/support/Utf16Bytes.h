#pragma once

#include <string>
#include <string_view>

namespace quorvik::test {

// ASCII text as the bytes of UTF-16 LE (or BE) units, without a byte order mark.
inline std::string Utf16Bytes(std::string_view ascii, bool bigEndian = false) {
    std::string bytes;
    bytes.reserve(2 * ascii.size());
    for (const char c : ascii) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

// As Notepad saves "Unicode": UTF-16 LE after its byte order mark.
inline std::string Utf16LeFile(std::string_view ascii) {
    return "\xFF\xFE" + Utf16Bytes(ascii);
}

} // namespace quorvik::test
