#pragma once

#include <windows.h>

namespace quorvik::win32 {

// A control that acts on the notifications its parent receives for it (a button's click, a list's
// change of selection, the drawing of an owner-drawn list's entry).
class Win32CommandTarget {
public:
    virtual void OnCommand(WORD notification) noexcept = 0;
    // True when the control drew the item itself.
    virtual bool OnDrawItem(const DRAWITEMSTRUCT&) noexcept { return false; }
    // The user asked for the control's context menu (WM_CONTEXTMENU, which the control's own
    // default processing passes to its parent): `screen` is where the pointer was, or (-1, -1)
    // for the keyboard. True when the control took it.
    virtual bool OnContextMenu(POINT /*screen*/) noexcept { return false; }

protected:
    ~Win32CommandTarget() = default;
};

// From now on the control's notifications go to `target`, which must outlive the control.
void BindCommandTarget(HWND control, Win32CommandTarget& target);

// For the parent's WM_COMMAND: hands the notification to its control's target. False when the
// message names no control with a target.
bool RouteCommand(WPARAM wParam, LPARAM lParam);

// For the parent's WM_CONTEXTMENU: hands the request to the control's target. False when no
// target took it.
bool RouteContextMenu(WPARAM wParam, LPARAM lParam);

// For the parent's WM_DRAWITEM: hands the item to its control's target. False when no target drew it.
bool RouteDrawItem(LPARAM lParam);

} // namespace quorvik::win32
