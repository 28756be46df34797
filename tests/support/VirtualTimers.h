#pragma once

#include "platform/SteadyClock.h"
#include "platform/Timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quorvik::test {

// Timers driven by virtual time. Advance() fires every due tick in time order, and a handler may
// advance the clock again (a modal dialog that stays open for a while), as a nested event loop does.
// Its time is also the steady clock of what waits minutes or hours.
class VirtualTimers : public platform::ITimerFactory, public platform::ISteadyClock {
public:
    std::unique_ptr<platform::ITimer> CreateTimer() override;
    std::chrono::milliseconds Now() const override { return std::chrono::milliseconds(now_); }

    void Advance(std::int64_t milliseconds);
    std::int64_t NowMs() const { return now_; }
    int TimerCount() const;

private:
    class Timer;
    friend class Timer;
    std::int64_t now_ = 0;
    std::int64_t target_ = 0;
    std::vector<Timer*> timers_;
};

} // namespace quorvik::test
