#pragma once

#include "platform/TrayPlatform.h"

namespace quorvik::qt {

// Cursor position and modifier keys from Qt, asked at the moment of the call.
class QtTrayInput : public platform::ITrayInput {
public:
    platform::TPoint GetCursorPos() override;
    std::int16_t GetKeyState(int virtualKey) override;
};

} // namespace quorvik::qt
