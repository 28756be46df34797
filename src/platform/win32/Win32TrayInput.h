#pragma once

#include "platform/TrayPlatform.h"

namespace quorvik::win32 {

// Cursor and keyboard state, straight from GetCursorPos and GetKeyState.
class Win32TrayInput : public platform::ITrayInput {
public:
    platform::TPoint CursorPosition() override;
    bool IsKeyDown(platform::ModifierKey key) override;
};

} // namespace quorvik::win32
