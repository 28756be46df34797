#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/Timer.h"
#include "platform/win32/Win32Window.h"

#include <map>

namespace quorvik::win32 {

class Win32Timer;

// Makes the timers and owns the hidden window their ticks arrive at. It must outlive them.
class Win32TimerFactory : public platform::ITimerFactory, public MessageTarget {
public:
    explicit Win32TimerFactory(const platform::ExceptionGuard& guard);
    ~Win32TimerFactory() override;
    Win32TimerFactory(const Win32TimerFactory&) = delete;
    Win32TimerFactory& operator=(const Win32TimerFactory&) = delete;

    std::unique_ptr<platform::ITimer> CreateTimer() override;

    HWND Window() const { return window_; }
    void Forget(UINT_PTR id) { timers_.erase(id); }

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override;

private:
    const platform::ExceptionGuard& guard_;
    HWND window_ = nullptr;
    UINT_PTR nextId_ = 1;
    std::map<UINT_PTR, Win32Timer*> timers_;
};

} // namespace quorvik::win32
