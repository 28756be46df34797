#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/RunningCopy.h"
#include "platform/win32/Win32Window.h"

#include <functional>
#include <string>

namespace quorvik::win32 {

// The one running copy of Quorvik for a settings file on Windows. The hold is a named mutex of
// the user's session, named after the settings file's full path as Windows compares paths (letter
// case aside), which the system closes when the process ends however it ends. The channel is a
// hidden window of the same name: a later start finds it, makes sure that it belongs to a process
// of the same user, lets that process take the foreground (the later start has just been started
// by the user, so it may) and sends it the one request there is, to show the window.
class Win32RunningCopy : public platform::IRunningCopy, public Win32MessageTarget {
public:
    explicit Win32RunningCopy(const platform::ExceptionGuard& guard,
                              const Win32WindowMaker& maker = SystemWindowMaker());
    ~Win32RunningCopy();
    Win32RunningCopy(const Win32RunningCopy&) = delete;
    Win32RunningCopy& operator=(const Win32RunningCopy&) = delete;

    Hold Take(const std::string& settingsPath) override;
    Knock AskHolderToShow() override;
    const std::string& UnavailableReason() const override { return unavailableReason_; }

    // Runs `handler` on the user-interface thread for each request. A request that came before
    // (while the connection question was up) is handed on now, once.
    void OnShowRequest(std::function<void()> handler);

    // The kernel object's and the window's name for a settings file: "Quorvik-" and a hash of the
    // upper-cased full path.
    static std::string NameFor(const std::string& settingsPath);

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override;

private:
    const platform::ExceptionGuard& guard_;
    const Win32WindowMaker& maker_;
    std::string name_;
    std::string unavailableReason_;
    HANDLE mutex_ = nullptr;
    HWND channel_ = nullptr;
    std::function<void()> handler_;
    bool pending_ = false;
};

} // namespace quorvik::win32
