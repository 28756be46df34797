#include "platform/win32/Win32Timer.h"

#include "platform/win32/Win32TimerFactory.h"

namespace quorvik::win32 {

Win32Timer::Win32Timer(Win32TimerFactory& factory, UINT_PTR id, const platform::ExceptionGuard& guard)
    : TimerState(guard), factory_(factory), id_(id) {
    Apply();
}

Win32Timer::~Win32Timer() {
    KillTimer(factory_.Window(), id_);
    factory_.Forget(id_);
}

void Win32Timer::Apply() {
    if (Running()) {
        SetTimer(factory_.Window(), id_, static_cast<UINT>(Interval()), nullptr);
    } else {
        KillTimer(factory_.Window(), id_);
    }
}

} // namespace quorvik::win32
