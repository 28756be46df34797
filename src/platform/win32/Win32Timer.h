#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/TimerState.h"

#include <windows.h>

namespace quorvik::win32 {

class Win32TimerFactory;

// A timer on SetTimer: its ticks arrive as WM_TIMER at the factory's hidden window, on the
// user-interface thread; while its interval is one second it ticks on the factory's beat instead
// (platform/SecondBeat.h). Setting the interval or enabling it starts the count again from that
// moment, as SetTimer does for a running timer.
class Win32Timer : public platform::TimerState {
public:
    Win32Timer(Win32TimerFactory& factory, UINT_PTR id, const platform::ExceptionGuard& guard);
    ~Win32Timer() override;
    Win32Timer(const Win32Timer&) = delete;
    Win32Timer& operator=(const Win32Timer&) = delete;

private:
    void Apply() override;

    Win32TimerFactory& factory_;
    UINT_PTR id_;
};

} // namespace quorvik::win32
