#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/GuardedApplication.h"
#include "platform/win32/Win32MainWindow.h"
#include "platform/win32/Win32Window.h"

namespace quorvik::win32 {

// The application object: its own hidden top-level window, which owns the main window and is the
// one that would carry the taskbar button, the message loop with its idle moments, and the
// application's activation. Build it first, then the main window with Handle() as its owner, then SetMainWindow.
class Win32Application : public platform::GuardedApplication, public Win32MainWindowEvents, public Win32MessageTarget {
public:
    // Throws Win32WindowNotMade when its window cannot be made.
    explicit Win32Application(platform::ExceptionGuard& guard, const Win32WindowMaker& maker = SystemWindowMaker());
    ~Win32Application();
    Win32Application(const Win32Application&) = delete;
    Win32Application& operator=(const Win32Application&) = delete;

    HWND Handle() const { return window_; }
    void SetMainWindow(Win32MainWindow* mainWindow);

    // Shows the main window and runs the message loop until the main window is closed; returns
    // the program's exit status.
    int Run();

    void SetTitle(const std::string& title) override;
    void Minimize() override;
    void Restore() override;
    void BringToFront() override;
    void HideTaskbarEntry() override;
    void ProcessMessages() override;
    void SetOnActivate(std::function<void()> handler) override { onActivate_ = std::move(handler); }
    void SetOnIdle(std::function<void()> handler) override { onIdle_ = std::move(handler); }

    void Activated() override;
    void MinimizeAsked() override;

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override;

private:
    void Dispatch(MSG& message) const;
    bool OutOfSight() const;

    platform::ExceptionGuard& guard_;
    HWND window_ = nullptr;
    Win32MainWindow* mainWindow_ = nullptr;
    std::function<void()> onActivate_;
    std::function<void()> onIdle_;
    bool shownBefore_ = false;
    bool minimizeOnFirstShow_ = false;
};

} // namespace quorvik::win32
