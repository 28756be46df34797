#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/SecondBeat.h"
#include "platform/Timer.h"
#include "platform/win32/Win32Window.h"

#include <map>

namespace quorvik::win32 {

class Win32Timer;

// Makes the timers and owns the hidden window their ticks arrive at. Its one-second timers share
// one beat on one SetTimer, so that they wake the program once a second together, in the order
// they were made. It must outlive them.
class Win32TimerFactory : public platform::ITimerFactory, public Win32MessageTarget {
public:
    // Throws Win32WindowNotMade when the window that the timers tick on cannot be made: without it
    // no timer would ever tick.
    explicit Win32TimerFactory(const platform::ExceptionGuard& guard,
                               const Win32WindowMaker& maker = SystemWindowMaker());
    ~Win32TimerFactory() override;
    Win32TimerFactory(const Win32TimerFactory&) = delete;
    Win32TimerFactory& operator=(const Win32TimerFactory&) = delete;

    std::unique_ptr<platform::ITimer> CreateTimer() override;

    HWND Window() const { return window_; }
    platform::SecondBeat& Beat() { return beat_; }
    void Forget(UINT_PTR id) { timers_.erase(id); }

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override;

private:
    static constexpr UINT_PTR kBeatTimer = 1;

    const platform::ExceptionGuard& guard_;
    HWND window_ = nullptr;
    platform::SecondBeat beat_;
    UINT_PTR nextId_ = kBeatTimer + 1;
    std::map<UINT_PTR, Win32Timer*> timers_;
};

} // namespace quorvik::win32
