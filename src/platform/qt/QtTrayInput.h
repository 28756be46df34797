#pragma once

#include "platform/TrayPlatform.h"

namespace quorvik::qt {

// Cursor position and modifier keys from Qt, asked at the moment of the call.
class QtTrayInput : public platform::ITrayInput {
public:
    platform::TPoint CursorPosition() override;
    bool IsKeyDown(platform::ModifierKey key) override;
};

} // namespace quorvik::qt
