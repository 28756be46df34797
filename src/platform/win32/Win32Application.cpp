#include "platform/win32/Win32Application.h"

namespace quorvik::win32 {

namespace {
// Posted to the application's window: the minimise asked for before the main window first
// showed, carried out once it has shown.
constexpr UINT kDeferredMinimize = WM_APP + 1;

// Wine 8 cannot ask the X window manager to activate a window: a window that it maps again is
// activated only when the user's last input went to this very program, which a double-click on
// the notification icon (Wine's tray belongs to another process) or a later start never is. A
// window that the window manager brings back from the minimised state it activates itself, so
// under Wine the window goes out of sight minimised (owned, it has no taskbar entry there either).
// On Windows a minimised owned window would stay on the desktop as a small title bar: it is hidden.
bool RunsUnderWine() {
    static const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}
} // namespace

Win32Application::Win32Application(platform::ExceptionGuard& guard, const Win32WindowMaker& maker)
    : GuardedApplication(guard), guard_(guard) {
    // Never shown, so the main window it owns never gets a taskbar button of its own.
    window_ = CreateTargetWindow(WindowKind::Hidden, *this, 0, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, "",
                                 0, 0, 0, 0, nullptr, maker);
    if (!window_) {
        throw Win32WindowNotMade("the application's window", GetLastError());
    }
}

Win32Application::~Win32Application() {
    if (mainWindow_) {
        mainWindow_->SetEvents(nullptr);
    }
    DestroyWindow(window_);
}

void Win32Application::SetMainWindow(Win32MainWindow* mainWindow) {
    if (mainWindow_) {
        mainWindow_->SetEvents(nullptr);
    }
    mainWindow_ = mainWindow;
    if (mainWindow_) {
        mainWindow_->SetEvents(this);
    }
}

int Win32Application::Run() {
    if (mainWindow_) {
        mainWindow_->Show();
        shownBefore_ = true;
        if (minimizeOnFirstShow_) {
            PostMessageA(window_, kDeferredMinimize, 0, 0);
        }
    }
    MSG message{};
    for (;;) {
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return static_cast<int>(message.wParam);
            }
            Dispatch(message);
        }
        // The queue ran empty: the idle moment, then sleep until the next message.
        guard_.Run(onIdle_);
        WaitMessage();
    }
}

void Win32Application::Dispatch(MSG& message) const {
    // Tab and the arrow keys move between the main window's controls, as in a dialog.
    if (mainWindow_ && IsDialogMessageA(mainWindow_->Handle(), &message)) {
        return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
}

void Win32Application::ProcessMessages() {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the message loop, which ends the program.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Dispatch(message);
    }
}

void Win32Application::SetTitle(const std::string& title) {
    SetWindowTextA(window_, title.c_str());
}

bool Win32Application::OutOfSight() const {
    HWND main = mainWindow_->Handle();
    return !IsWindowVisible(main) || IsIconic(main);
}

void Win32Application::Minimize() {
    if (!mainWindow_) {
        return;
    }
    if (!shownBefore_) {
        // The application can be activated before its window first shows (the connection question
        // at start): the window then goes out of sight as soon as it has shown.
        minimizeOnFirstShow_ = true;
        return;
    }
    if (OutOfSight()) {
        return;
    }
    ShowWindow(mainWindow_->Handle(), RunsUnderWine() ? SW_MINIMIZE : SW_HIDE);
}

void Win32Application::Restore() {
    minimizeOnFirstShow_ = false;
    if (!mainWindow_) {
        return;
    }
    HWND main = mainWindow_->Handle();
    if (IsIconic(main)) {
        ShowWindow(main, SW_RESTORE);
    }
    if (!IsWindowVisible(main)) {
        ShowWindow(main, SW_SHOW);
    }
}

void Win32Application::BringToFront() {
    if (mainWindow_) {
        SetForegroundWindow(mainWindow_->Handle());
    }
}

void Win32Application::HideTaskbarEntry() {
    // The application's own window is the one that carries the taskbar button.
    ShowWindow(window_, SW_HIDE);
}

void Win32Application::Activated() {
    guard_.Run(onActivate_);
}

void Win32Application::MinimizeAsked() {
    Minimize();
}

LRESULT Win32Application::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == kDeferredMinimize) {
        if (minimizeOnFirstShow_) {
            minimizeOnFirstShow_ = false;
            Minimize();
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace quorvik::win32
