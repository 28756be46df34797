#include "platform/win32/Win32TrayInput.h"

#include <windows.h>

namespace quorvik::win32 {

platform::TPoint Win32TrayInput::GetCursorPos() {
    POINT at{0, 0};
    ::GetCursorPos(&at);
    return {static_cast<int>(at.x), static_cast<int>(at.y)};
}

std::int16_t Win32TrayInput::GetKeyState(int virtualKey) {
    return static_cast<std::int16_t>(::GetKeyState(virtualKey));
}

} // namespace quorvik::win32
