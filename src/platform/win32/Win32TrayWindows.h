#pragma once

// The platform's tray names come before the system headers, whose macros share some of them.
#include "platform/ExceptionGuard.h"
#include "platform/TrayPlatform.h"
#include "platform/win32/Win32Window.h"

#include <map>
#include <memory>

// The system headers map these names to their ANSI calls; here they are the interface's own.
#undef DefWindowProc

namespace quorvik::win32 {

// The notification icon's hidden windows: top-level, never shown, so that the shell can post its
// callbacks to them and they can be made the foreground window while a menu shows.
class Win32TrayWindows : public platform::ITrayWindows {
public:
    explicit Win32TrayWindows(const platform::ExceptionGuard& guard);
    ~Win32TrayWindows() override;

    platform::WindowHandle AllocateHWnd(platform::WindowProcedure procedure) override;
    void DeallocateHWnd(platform::WindowHandle window) override;
    std::int32_t DefWindowProc(platform::WindowHandle window, std::uint32_t msg, std::uint32_t wParam,
                               std::int32_t lParam) override;
    bool IsWindowEnabled(platform::WindowHandle window) override;
    bool SetForegroundWindow(platform::WindowHandle window) override;

    // Runs when the shell tells the windows that it has started again (the "TaskbarCreated"
    // message), before the window's own procedure sees that message.
    void SetOnShellRestart(std::function<void()> handler) { onShellRestart_ = std::move(handler); }

private:
    class Window;

    const platform::ExceptionGuard& guard_;
    std::function<void()> onShellRestart_;
    std::map<platform::WindowHandle, std::unique_ptr<Window>> windows_;
};

// The record's 32-bit window handle and the system's, in both directions.
HWND ToHwnd(platform::WindowHandle handle);
platform::WindowHandle FromHwnd(HWND window);

} // namespace quorvik::win32
