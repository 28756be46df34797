#pragma once

#include "platform/ExceptionGuard.h"
#include "platform/Timer.h"

#include <functional>
#include <utility>

namespace quorvik::platform {

// What a timer keeps whatever system timer it runs on: the interval and the enabled flag with
// their defaults (1000 ms, enabled), the handler, and the tick that reaches the handler through
// the guard. A backend only starts and stops its system's timer, in Apply(), which runs after
// every change of interval or enabled flag; its constructor calls Apply() once.
class TimerState : public ITimer {
public:
    void SetInterval(int milliseconds) final {
        interval_ = milliseconds;
        Apply();
    }
    int Interval() const final { return interval_; }
    void SetEnabled(bool enabled) final {
        enabled_ = enabled;
        Apply();
    }
    bool Enabled() const final { return enabled_; }
    void SetOnTimer(std::function<void()> handler) final { handler_ = std::move(handler); }

    // One tick, as the system timer delivers it.
    void Tick() const noexcept {
        // A copy, so that a handler that replaces itself, or destroys this timer, runs to its end.
        guard_.Run([this] {
            const std::function<void()> handler = handler_;
            if (handler) {
                handler();
            }
        });
    }

protected:
    explicit TimerState(const ExceptionGuard& guard) : guard_(guard) {}

    // Whether the system's timer should run: an interval of 0 (or less) never ticks, where a
    // system timer would tick as fast as it can.
    bool Running() const { return enabled_ && interval_ > 0; }
    // (Re)starts the system's timer from this moment when Running(), stops it otherwise.
    virtual void Apply() = 0;

private:
    const ExceptionGuard& guard_;
    int interval_ = 1000;
    bool enabled_ = true;
    std::function<void()> handler_;
};

} // namespace quorvik::platform
