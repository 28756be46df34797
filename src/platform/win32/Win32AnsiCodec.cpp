#include "platform/win32/Win32AnsiCodec.h"

#include <climits>

#include <windows.h>

namespace quorvik::win32 {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

const wchar_t* Wide(std::u16string_view text) {
    return reinterpret_cast<const wchar_t*>(text.data());
}

bool FitsAnInt(std::size_t size) {
    return size <= static_cast<std::size_t>(INT_MAX);
}

} // namespace

std::optional<std::u16string> Win32AnsiCodec::ToUtf16(std::string_view text) const {
    if (text.empty()) {
        return std::u16string();
    }
    if (!FitsAnInt(text.size())) {
        return std::nullopt;
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length <= 0) {
        return std::nullopt;
    }
    std::u16string wide(static_cast<std::size_t>(length), u'\0');
    if (MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), size, reinterpret_cast<wchar_t*>(wide.data()),
                            length) != length) {
        return std::nullopt;
    }
    return wide;
}

std::optional<std::string> Win32AnsiCodec::FromUtf16(std::u16string_view text) const {
    if (text.empty()) {
        return std::string();
    }
    if (!FitsAnInt(text.size())) {
        return std::nullopt;
    }
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, Wide(text), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return std::nullopt;
    }
    std::string narrow(static_cast<std::size_t>(length), '\0');
    if (WideCharToMultiByte(CP_ACP, 0, Wide(text), size, narrow.data(), length, nullptr, nullptr) != length) {
        return std::nullopt;
    }
    // The conversion puts "?" or a look-alike ("a" for "ā") where the code page lacks a character,
    // and the way back tells: such a text does not come back as it was.
    const std::optional<std::u16string> back = ToUtf16(narrow);
    if (!back || *back != text) {
        return std::nullopt;
    }
    return narrow;
}

} // namespace quorvik::win32
