#include "platform/win32/Win32Timer.h"

#include "platform/win32/Win32TimerFactory.h"

namespace quorvik::win32 {

Win32Timer::Win32Timer(Win32TimerFactory& factory, UINT_PTR id, const platform::ExceptionGuard& guard)
    : factory_(factory), id_(id), guard_(guard) {
    Restart();
}

Win32Timer::~Win32Timer() {
    KillTimer(factory_.Window(), id_);
    factory_.Forget(id_);
}

void Win32Timer::SetInterval(int milliseconds) {
    interval_ = milliseconds;
    Restart();
}

void Win32Timer::SetEnabled(bool enabled) {
    enabled_ = enabled;
    Restart();
}

void Win32Timer::Restart() const {
    // A zero interval would make SetTimer tick as fast as it can; it stops the timer instead.
    if (enabled_ && interval_ > 0) {
        SetTimer(factory_.Window(), id_, static_cast<UINT>(interval_), nullptr);
    } else {
        KillTimer(factory_.Window(), id_);
    }
}

void Win32Timer::Tick() const noexcept {
    // A copy, so that a handler that replaces itself, or destroys this timer, runs to its end.
    guard_.Run([this] {
        const std::function<void()> handler = handler_;
        if (handler) {
            handler();
        }
    });
}

} // namespace quorvik::win32
