/*
 * Connects windows to the C++ objects that handle their messages. CreateTargetWindow registers the
 * kind's class at first use and passes the target's address as the creation parameter; the window
 * procedure stores it in the window's user data at WM_NCCREATE and forwards messages through it
 * until WM_NCDESTROY.
 */
#include "platform/win32/Win32Window.h"

#include "platform/win32/Win32Pictures.h"

namespace quorvik::win32 {

namespace {

LRESULT CALLBACK DispatchToTarget(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creation->lpCreateParams));
    }
    // Read before WM_NCDESTROY clears the slot, so the target still gets that last message; before
    // WM_NCCREATE, as with WM_GETMINMAXINFO, it is null.
    auto* target = reinterpret_cast<Win32MessageTarget*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    }
    if (!target) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return target->OnMessage(window, message, wParam, lParam);
}

const char* ClassName(WindowKind kind) {
    switch (kind) {
    case WindowKind::Hidden:
        return "QuorvikHidden";
    case WindowKind::Page:
        return "QuorvikPage";
    case WindowKind::Main:
        // The installer and the uninstaller find a running copy's main window by this name.
        return "QuorvikMain";
    }
    return "QuorvikHidden";
}

const char* RegisteredClass(WindowKind kind) {
    // Indexed by the kind's value, 0 to 2: a new WindowKind needs a further element here.
    static bool registered[3] = {false, false, false};
    const int slot = static_cast<int>(kind);
    const char* name = ClassName(kind);
    if (!registered[slot]) {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DispatchToTarget;
        windowClass.hInstance = ThisModule();
        windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.lpszClassName = name;
        if (kind != WindowKind::Hidden) {
            // A class brush given as a system colour is its index plus one, since index 0 would
            // otherwise be a null brush.
            windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        }
        if (kind == WindowKind::Main) {
            windowClass.hIcon = IconHandle(platform::Picture::TrafficLightGreen, IconSize::Large);
            windowClass.hIconSm = IconHandle(platform::Picture::TrafficLightGreen, IconSize::Small);
        }
        RegisterClassExA(&windowClass);
        registered[slot] = true;
    }
    return name;
}

} // namespace

HINSTANCE ThisModule() {
    return GetModuleHandleA(nullptr);
}

HWND CreateTargetWindow(WindowKind kind, Win32MessageTarget& target, DWORD exStyle, DWORD style, const char* caption,
                        int left, int top, int width, int height, HWND parent) {
    return CreateWindowExA(exStyle, RegisteredClass(kind), caption, style, left, top, width, height, parent, nullptr,
                           ThisModule(), &target);
}

// A message-only window gets no broadcasts, so "TaskbarCreated" does not reach it; the tray's
// windows are made top-level instead.
HWND CreateHiddenWindow(Win32MessageTarget& target) {
    return CreateTargetWindow(WindowKind::Hidden, target, 0, 0, "", 0, 0, 0, 0, HWND_MESSAGE);
}

} // namespace quorvik::win32
