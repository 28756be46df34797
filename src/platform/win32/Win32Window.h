#pragma once

#include <windows.h>

namespace quorvik::win32 {

// Whoever a window's messages go to. A handler must not throw: it runs inside the system's
// dispatch, so anything that can fail runs through the exception guard within it.
class Win32MessageTarget {
public:
    virtual LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept = 0;

protected:
    ~Win32MessageTarget() = default;
};

// The window classes of the program. They share one window procedure, which hands every message
// to the window's target and the ones before the target is known to the default processing.
enum class WindowKind {
    Hidden, // timers, the tray's callback windows: never shown
    Page,   // a page of the main window, and the panel on it: button-face background
    Main,   // the main window: button-face background and the traffic-light icon
};

HINSTANCE ThisModule();

// A window of that kind whose messages go to `target` from the first one on. The target must
// outlive the window.
HWND CreateTargetWindow(WindowKind kind, Win32MessageTarget& target, DWORD exStyle, DWORD style, const char* caption,
                        int left, int top, int width, int height, HWND parent);

// Message-only window for work that needs a window handle but nothing on the screen.
HWND CreateHiddenWindow(Win32MessageTarget& target);

} // namespace quorvik::win32
