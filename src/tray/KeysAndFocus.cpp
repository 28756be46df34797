#include "tray/KeysAndFocus.h"

namespace quorvik {

TShiftState KeyboardShiftState(platform::ITrayInput& input) {
    TShiftState shift;
    if (input.IsKeyDown(platform::ModifierKey::Shift)) {
        shift.Include(TShiftStateMember::ssShift);
    }
    if (input.IsKeyDown(platform::ModifierKey::Ctrl)) {
        shift.Include(TShiftStateMember::ssCtrl);
    }
    if (input.IsKeyDown(platform::ModifierKey::Alt)) {
        shift.Include(TShiftStateMember::ssAlt);
    }
    return shift;
}

void MakeForeground(platform::ITrayWindows& windows, platform::WindowHandle window) {
    if (windows.IsEnabled(window)) {
        windows.BringToForeground(window);
    }
}

} // namespace quorvik
