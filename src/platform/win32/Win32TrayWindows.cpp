#include "platform/win32/Win32TrayWindows.h"

#include <cstdint>

namespace quorvik::win32 {

// On 64-bit Windows HWND has 8 bytes, so such a build stops here; at equal sizes the casts below
// lose nothing.
static_assert(sizeof(HWND) == sizeof(platform::WindowHandle), "the shell record holds window handles in 32 bits");

HWND ToHwnd(platform::WindowHandle handle) {
    return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
}

platform::WindowHandle FromHwnd(HWND window) {
    return static_cast<platform::WindowHandle>(reinterpret_cast<std::uintptr_t>(window));
}

// One hidden window and its handler. Until the window exists and after it is given back, its
// messages get the default processing: the handler may only see a window it knows the handle of.
namespace {

// What the shell sends every top-level window when it has started again.
UINT ShellRestartMessage() {
    static const UINT message = RegisterWindowMessageA("TaskbarCreated");
    return message;
}

} // namespace

class Win32TrayWindows::Window : public Win32MessageTarget {
public:
    Window(platform::MessageHandler handler, const std::function<void()>& onShellRestart,
           const platform::ExceptionGuard& guard)
        : handler_(std::move(handler)), onShellRestart_(onShellRestart), guard_(guard) {}

    void Open(HWND window) { window_ = window; }
    void Close() { window_ = nullptr; }

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override {
        if (window != window_ || !handler_) {
            return DefWindowProcA(window, message, wParam, lParam);
        }
        // RegisterWindowMessageA returns 0 on failure, and 0 is also WM_NULL: without the second
        // test a WM_NULL would then count as a shell restart.
        if (message == ShellRestartMessage() && message != 0) {
            guard_.Run(onShellRestart_);
        }
        platform::WindowMessage carried{message, static_cast<std::uint32_t>(wParam), static_cast<std::int32_t>(lParam),
                                        0};
        guard_.Run([&] { handler_(carried); });
        return carried.result;
    }

private:
    platform::MessageHandler handler_;
    // Refers to the owner's own function object, so one set after the window was opened still
    // takes effect.
    const std::function<void()>& onShellRestart_;
    const platform::ExceptionGuard& guard_;
    HWND window_ = nullptr;
};

Win32TrayWindows::Win32TrayWindows(const platform::ExceptionGuard& guard, const Win32WindowMaker& maker)
    : guard_(guard), maker_(maker) {}

Win32TrayWindows::~Win32TrayWindows() {
    for (auto& [handle, window] : windows_) {
        // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns; with window_ already
        // null they do not reach the handler.
        window->Close();
        DestroyWindow(ToHwnd(handle));
    }
}

platform::WindowHandle Win32TrayWindows::OpenMessageWindow(platform::MessageHandler handler) {
    auto target = std::make_unique<Window>(std::move(handler), onShellRestart_, guard_);
    HWND window =
        CreateTargetWindow(WindowKind::Hidden, *target, WS_EX_TOOLWINDOW, WS_POPUP, "", 0, 0, 0, 0, nullptr, maker_);
    if (!window) {
        throw Win32WindowNotMade("the notification icon's window", GetLastError());
    }
    target->Open(window);
    const platform::WindowHandle handle = FromHwnd(window);
    windows_[handle] = std::move(target);
    return handle;
}

void Win32TrayWindows::CloseMessageWindow(platform::WindowHandle window) {
    const auto found = windows_.find(window);
    if (found == windows_.end()) {
        return;
    }
    found->second->Close();
    DestroyWindow(ToHwnd(window));
    // Only now may the target go: the window procedure still calls it during DestroyWindow.
    windows_.erase(found);
}

std::int32_t Win32TrayWindows::DefaultAnswer(platform::WindowHandle window, const platform::WindowMessage& message) {
    return static_cast<std::int32_t>(DefWindowProcA(ToHwnd(window), message.number, message.wParam, message.lParam));
}

bool Win32TrayWindows::IsEnabled(platform::WindowHandle window) {
    return IsWindowEnabled(ToHwnd(window)) != FALSE;
}

bool Win32TrayWindows::BringToForeground(platform::WindowHandle window) {
    return SetForegroundWindow(ToHwnd(window)) != FALSE;
}

} // namespace quorvik::win32
