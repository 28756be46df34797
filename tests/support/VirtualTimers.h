#pragma once

#include "platform/SteadyClock.h"
#include "platform/Timer.h"
#include "platform/UtcClock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvik::test {

// Timers driven by virtual time. Advance() fires every due tick in time order, and a handler may
// advance the clock again (a modal dialog that stays open for a while), as a nested event loop does.
// Its time is also the steady clock of what waits minutes or hours, and the UTC clock, which
// stands at `utcAtStart` when virtual time begins.
class VirtualTimers : public platform::ITimerFactory, public platform::ISteadyClock, public platform::IUtcClock {
public:
    std::unique_ptr<platform::ITimer> CreateTimer() override;
    std::chrono::milliseconds Now() const override { return std::chrono::milliseconds(now_); }
    std::chrono::seconds SinceEpoch() const override { return utcAtStart + std::chrono::seconds(now_ / 1000); }

    void Advance(std::int64_t milliseconds);
    // From now on one-second timers tick together on a beat at `phaseMs` past each whole second,
    // as the program's shared beat makes them: first at the beat a full second or more after they
    // were started, so up to a second late.
    void KeepSecondBeat(std::int64_t phaseMs) { beatPhase_ = phaseMs; }
    std::int64_t NowMs() const { return now_; }
    int TimerCount() const;

    std::chrono::seconds utcAtStart{1'700'000'000}; // 2023-11-14 22:13:20 UTC

private:
    class Timer;
    friend class Timer;
    std::int64_t now_ = 0;
    std::int64_t target_ = 0;
    std::optional<std::int64_t> beatPhase_;
    std::vector<Timer*> timers_;
};

} // namespace quorvik::test
