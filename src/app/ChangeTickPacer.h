#pragma once

#include "platform/ChangeNotifier.h"
#include "platform/SteadyClock.h"
#include "platform/Timer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvik {

// Paces the extra poll and tick that the system's change notices ask for, so that an address that
// keeps moving, a link that keeps going down and up or a hosts file that keeps being rewritten
// cannot send requests faster than the once-a-second cycle would. The first notice after a quiet
// second is answered at once; notices that follow within a second of the last notice or of the
// last answer are gathered and answered once, a second after the last of them, when the burst has
// settled. So there is at most one extra answer in any second, and none while a flood goes on:
// the one-second ticks alone see it through. Whether a second has been quiet is read off the
// clock: the timer that answers a settled burst ticks on the program's shared second beat, up to
// a second after the quiet second has passed.
class ChangeTickPacer {
public:
    using Answer = std::function<void(const platform::SystemChanges& changes)>;

    static constexpr int kQuietMilliseconds = 1000;

    ChangeTickPacer(platform::ITimerFactory& timers, const platform::ISteadyClock& clock, Answer answer);

    void Notice(const platform::SystemChanges& changes);

private:
    bool QuietForASecond() const;
    void RestartQuietSecond();
    void QuietSecondPassed();
    void AnswerGathered();

    const platform::ISteadyClock& clock_;
    Answer answer_;
    // The last notice or answer.
    std::optional<std::chrono::milliseconds> lastEvent_;
    // Runs from each answer and each notice until a second has passed without one.
    std::unique_ptr<platform::ITimer> quiet_;
    platform::SystemChanges gathered_;
    bool waiting_ = false;
};

} // namespace quorvik
