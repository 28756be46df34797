#pragma once

#include <windows.h>

#include <stdexcept>
#include <string>

namespace quorvik::win32 {

// Whoever a window's messages go to. A handler must not throw: it runs inside the system's
// dispatch, so anything that can fail runs through the exception guard within it.
class Win32MessageTarget {
public:
    virtual LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept = 0;

protected:
    ~Win32MessageTarget() = default;
};

// What CreateWindowExA takes, for a window of the program.
struct Win32WindowCreation {
    DWORD exStyle = 0;
    const char* windowClass = nullptr;
    const char* caption = "";
    DWORD style = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    HWND parent = nullptr;
    void* parameter = nullptr;
};

// Makes the program's windows: the system does (SystemWindowMaker), or in a test one that fails
// where it is told to, to show what start-up does then. Null, with the error set, when the window
// could not be made.
class Win32WindowMaker {
public:
    virtual HWND Make(const Win32WindowCreation& creation) const = 0;

protected:
    ~Win32WindowMaker() = default;
};

const Win32WindowMaker& SystemWindowMaker();

// A window that the program cannot run without could not be made. Start-up says so in a message
// box and ends, rather than run without it.
class Win32WindowNotMade : public std::runtime_error {
public:
    // `what` names the window ("the main window", "lstHosts"); the text adds the system's error.
    Win32WindowNotMade(const std::string& what, unsigned long error);
};

// The window classes of the program. They share one window procedure, which hands every message
// to the window's target and the ones before the target is known to the default processing.
enum class WindowKind {
    Hidden, // timers, the tray's callback windows: never shown
    Page,   // a page of the main window, and the panel on it: button-face background
    Main,   // the main window: button-face background and the traffic-light icon
};

HINSTANCE ThisModule();

// Makes a window through `maker`, once more after a short wait when the system refused it (a
// system short of something a moment ago may have it again), and a third time after a longer one.
// Null when it could not be made.
HWND MakeWindow(const Win32WindowMaker& maker, const Win32WindowCreation& creation);

// A window of that kind whose messages go to `target` from the first one on. The target must
// outlive the window.
HWND CreateTargetWindow(WindowKind kind, Win32MessageTarget& target, DWORD exStyle, DWORD style, const char* caption,
                        int left, int top, int width, int height, HWND parent,
                        const Win32WindowMaker& maker = SystemWindowMaker());

// Message-only window for work that needs a window handle but nothing on the screen.
HWND CreateHiddenWindow(Win32MessageTarget& target, const Win32WindowMaker& maker = SystemWindowMaker());

} // namespace quorvik::win32
