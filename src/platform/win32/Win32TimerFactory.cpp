#include "platform/win32/Win32TimerFactory.h"

#include "platform/TimerState.h"

namespace quorvik::win32 {

// One timer of the factory, known only to it.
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

Win32TimerFactory::Win32TimerFactory(const platform::ExceptionGuard& guard, const Win32WindowMaker& maker)
    : guard_(guard), beat_([] { return static_cast<std::int64_t>(GetTickCount64()); },
                           [this](bool run) {
                               if (run) {
                                   SetTimer(window_, kBeatTimer, platform::SecondBeat::kInterval, nullptr);
                               } else {
                                   KillTimer(window_, kBeatTimer);
                               }
                           }) {
    window_ = CreateHiddenWindow(*this, maker);
    if (!window_) {
        throw Win32WindowNotMade("the timers' window", GetLastError());
    }
}

Win32TimerFactory::~Win32TimerFactory() {
    DestroyWindow(window_);
}

std::unique_ptr<platform::ITimer> Win32TimerFactory::CreateTimer() {
    const UINT_PTR id = nextId_++;
    auto timer = std::make_unique<Win32Timer>(*this, id, guard_);
    timers_[id] = timer.get();
    return timer;
}

LRESULT Win32TimerFactory::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_TIMER && wParam == kBeatTimer) {
        beat_.Beat();
        return 0;
    }
    if (message == WM_TIMER) {
        const auto found = timers_.find(wParam);
        if (found != timers_.end()) {
            found->second->Tick();
        }
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace quorvik::win32
