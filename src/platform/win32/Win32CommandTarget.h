#pragma once

#include <windows.h>

namespace quorvik::win32 {

// A control that acts on the notifications its parent receives for it (a button's click, a list's
// change of selection).
class CommandTarget {
public:
    virtual void OnCommand(WORD notification) noexcept = 0;

protected:
    ~CommandTarget() = default;
};

// From now on the control's notifications go to `target`, which must outlive the control.
void BindCommandTarget(HWND control, CommandTarget& target);

// For the parent's WM_COMMAND: hands the notification to its control's target. False when the
// message names no control with a target.
bool RouteCommand(WPARAM wParam, LPARAM lParam);

} // namespace quorvik::win32
