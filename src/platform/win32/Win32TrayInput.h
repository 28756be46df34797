#pragma once

// The platform's tray names come before the system headers, whose macros share some of them.
#include "platform/TrayPlatform.h"

namespace quorvik::win32 {

// Cursor and keyboard state, straight from GetCursorPos and GetKeyState.
class Win32TrayInput : public platform::ITrayInput {
public:
    platform::TPoint GetCursorPos() override;
    std::int16_t GetKeyState(int virtualKey) override;
};

} // namespace quorvik::win32
