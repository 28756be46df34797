#include "platform/win32/Win32TrayInput.h"

#include <windows.h>

namespace quorvik::win32 {

namespace {

int VirtualKeyOf(platform::ModifierKey key) {
    switch (key) {
    case platform::ModifierKey::Shift:
        return VK_SHIFT;
    case platform::ModifierKey::Ctrl:
        return VK_CONTROL;
    case platform::ModifierKey::Alt:
        return VK_MENU;
    }
    return 0;
}

} // namespace

platform::TPoint Win32TrayInput::CursorPosition() {
    POINT at{0, 0};
    ::GetCursorPos(&at);
    return {static_cast<int>(at.x), static_cast<int>(at.y)};
}

bool Win32TrayInput::IsKeyDown(platform::ModifierKey key) {
    // The state's high bit, which makes it negative, is set while the key is down.
    return ::GetKeyState(VirtualKeyOf(key)) < 0;
}

} // namespace quorvik::win32
