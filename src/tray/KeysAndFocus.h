#pragma once

#include "platform/TrayPlatform.h"
#include "tray/MouseEvents.h"

namespace quorvik {

// What the icon asks of the desktop while it answers a click: the modifier keys held, and its
// window brought forward.

// Shift, Ctrl and Alt as held down right now.
TShiftState KeyboardShiftState(platform::ITrayInput& input);

// Brings the window to the foreground unless it is disabled.
void MakeForeground(platform::ITrayWindows& windows, platform::WindowHandle window);

} // namespace quorvik
