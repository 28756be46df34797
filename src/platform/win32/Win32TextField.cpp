#include "platform/win32/Win32TextField.h"

namespace quorvik::win32 {

void Win32TextField::WriteText(const std::string& text) {
    SetWindowTextA(edit_, text.c_str());
}

std::string Win32TextField::Text() const {
    const int length = GetWindowTextLengthA(edit_);
    if (length <= 0) {
        return {};
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(edit_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

} // namespace quorvik::win32
