#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/SecondBeat.h"
#include "platform/Timer.h"
#include "platform/win32/Win32Window.h"

#include <map>

namespace quorvik::win32 {

class Win32Timer;

// Makes the timers and owns the hidden window their ticks arrive at. A timer runs on SetTimer: its
// ticks arrive as WM_TIMER at that window, on the user-interface thread; while its interval is one
// second it ticks on the factory's beat instead (platform/SecondBeat.h), so that the one-second
// timers wake the program once a second together, in the order they were made, on one SetTimer.
// Setting a timer's interval or enabling it starts the count again from that moment, as SetTimer
// does for a running timer. The factory must outlive its timers.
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

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override;

private:
    // A timer sets its own SetTimer on the window, joins and leaves the beat, and is forgotten when
    // it goes.
    friend class Win32Timer;
    HWND Window() const { return window_; }
    platform::SecondBeat& Beat() { return beat_; }
    void Forget(UINT_PTR id) { timers_.erase(id); }

    static constexpr UINT_PTR kBeatTimer = 1;

    const platform::ExceptionGuard& guard_;
    HWND window_ = nullptr;
    platform::SecondBeat beat_;
    UINT_PTR nextId_ = kBeatTimer + 1;
    std::map<UINT_PTR, Win32Timer*> timers_;
};

} // namespace quorvik::win32
