#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/Timer.h"

#include <windows.h>

namespace quorvik::win32 {

class Win32TimerFactory;

// A timer on SetTimer: its ticks arrive as WM_TIMER at the factory's hidden window, on the
// user-interface thread, and reach the handler through the guard. Setting the interval or
// enabling it starts the count again from that moment, as SetTimer does for a running timer.
class Win32Timer : public platform::ITimer {
public:
    Win32Timer(Win32TimerFactory& factory, UINT_PTR id, const platform::ExceptionGuard& guard);
    ~Win32Timer() override;
    Win32Timer(const Win32Timer&) = delete;
    Win32Timer& operator=(const Win32Timer&) = delete;

    void SetInterval(int milliseconds) override;
    int Interval() const override { return interval_; }
    void SetEnabled(bool enabled) override;
    bool Enabled() const override { return enabled_; }
    void SetOnTimer(std::function<void()> handler) override { handler_ = std::move(handler); }

    void Tick() const noexcept;

private:
    void Restart() const;

    Win32TimerFactory& factory_;
    UINT_PTR id_;
    const platform::ExceptionGuard& guard_;
    int interval_ = 1000;
    bool enabled_ = true;
    std::function<void()> handler_;
};

} // namespace quorvik::win32
