#include "platform/win32/Win32Timer.h"

#include "platform/win32/Win32TimerFactory.h"

namespace quorvik::win32 {

Win32Timer::Win32Timer(Win32TimerFactory& factory, UINT_PTR id, const platform::ExceptionGuard& guard)
    : TimerState(guard), factory_(factory), id_(id) {
    factory_.Beat().Join(this, [this] { Tick(); });
    Apply();
}

Win32Timer::~Win32Timer() {
    factory_.Beat().Leave(this);
    KillTimer(factory_.Window(), id_);
    factory_.Forget(id_);
}

void Win32Timer::Apply() {
    const bool onBeat = Interval() == platform::SecondBeat::kInterval;
    factory_.Beat().Schedule(this, onBeat && Running());
    if (Running() && !onBeat) {
        SetTimer(factory_.Window(), id_, static_cast<UINT>(Interval()), nullptr);
    } else {
        KillTimer(factory_.Window(), id_);
    }
}

} // namespace quorvik::win32
