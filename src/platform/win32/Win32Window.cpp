#include "platform/win32/Win32Window.h"

#include "platform/win32/Win32ErrorText.h"
#include "platform/win32/Win32Pictures.h"

#include <array>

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
            windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        }
        if (kind == WindowKind::Main) {
            windowClass.hIcon = IconHandle(platform::Picture::TrafficLightGreen, IconSize::Large);
            windowClass.hIconSm = IconHandle(platform::Picture::TrafficLightGreen, IconSize::Small);
        }
        // Marked only once registered, so that a class the system refused is asked for again at
        // the next window of its kind rather than never made.
        registered[slot] = RegisterClassExA(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    return name;
}

class SystemMaker : public Win32WindowMaker {
public:
    HWND Make(const Win32WindowCreation& c) const override {
        return CreateWindowExA(c.exStyle, c.windowClass, c.caption, c.style, c.left, c.top, c.width, c.height, c.parent,
                               nullptr, ThisModule(), c.parameter);
    }
};

// The waits before the second and the third try.
constexpr std::array<DWORD, 2> kRetryWaitsMs = {50, 250};

} // namespace

HINSTANCE ThisModule() {
    return GetModuleHandleA(nullptr);
}

const Win32WindowMaker& SystemWindowMaker() {
    static const SystemMaker maker;
    return maker;
}

// Wine without a window system for the program fails every window without setting an error.
Win32WindowNotMade::Win32WindowNotMade(const std::string& what, unsigned long error)
    : std::runtime_error("The system could not make " + what +
                         (error == ERROR_SUCCESS ? " and gave no reason" : ": " + SystemErrorText(error))) {}

HWND MakeWindow(const Win32WindowMaker& maker, const Win32WindowCreation& creation) {
    HWND window = maker.Make(creation);
    for (const DWORD wait : kRetryWaitsMs) {
        if (window != nullptr) {
            break;
        }
        Sleep(wait);
        window = maker.Make(creation);
    }
    return window;
}

HWND CreateTargetWindow(WindowKind kind, Win32MessageTarget& target, DWORD exStyle, DWORD style, const char* caption,
                        int left, int top, int width, int height, HWND parent, const Win32WindowMaker& maker) {
    return MakeWindow(maker,
                      {exStyle, RegisteredClass(kind), caption, style, left, top, width, height, parent, &target});
}

HWND CreateHiddenWindow(Win32MessageTarget& target, const Win32WindowMaker& maker) {
    return CreateTargetWindow(WindowKind::Hidden, target, 0, 0, "", 0, 0, 0, 0, HWND_MESSAGE, maker);
}

} // namespace quorvik::win32
