#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/TrayPlatform.h"
#include "platform/win32/Win32Window.h"

#include <map>
#include <memory>

namespace quorvik::win32 {

// The notification icon's hidden windows: top-level, never shown, so that the shell can post its
// callbacks to them and they can be made the foreground window while a menu shows.
class Win32TrayWindows : public platform::ITrayWindows {
public:
    explicit Win32TrayWindows(const platform::ExceptionGuard& guard,
                              const Win32WindowMaker& maker = SystemWindowMaker());
    ~Win32TrayWindows() override;

    platform::WindowHandle OpenMessageWindow(platform::MessageHandler handler) override;
    void CloseMessageWindow(platform::WindowHandle window) override;
    // DefWindowProcA's answer.
    std::int32_t DefaultAnswer(platform::WindowHandle window, const platform::WindowMessage& message) override;
    bool IsEnabled(platform::WindowHandle window) override;
    bool BringToForeground(platform::WindowHandle window) override;

    // Runs when the shell tells the windows that it has started again (the "TaskbarCreated"
    // message), before the window's own handler sees that message.
    void SetOnShellRestart(std::function<void()> handler) { onShellRestart_ = std::move(handler); }

private:
    class Window;

    const platform::ExceptionGuard& guard_;
    const Win32WindowMaker& maker_;
    std::function<void()> onShellRestart_;
    std::map<platform::WindowHandle, std::unique_ptr<Window>> windows_;
};

// The record's 32-bit window handle and the system's, in both directions.
HWND ToHwnd(platform::WindowHandle handle);
platform::WindowHandle FromHwnd(HWND window);

} // namespace quorvik::win32
