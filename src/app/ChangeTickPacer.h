#pragma once

#include "platform/ChangeNotifier.h"
#include "platform/Timer.h"

#include <functional>
#include <memory>

namespace quorvik {

// Paces the extra poll and tick that the system's change notices ask for, so that an address that
// keeps moving, a link that keeps going down and up or a hosts file that keeps being rewritten
// cannot send requests faster than the once-a-second cycle would. The first notice after a quiet
// second is answered at once; notices that follow within a second of the last notice or of the
// last answer are gathered and answered once, a second after the last of them, when the burst has
// settled. So there is at most one extra answer in any second, and none while a flood goes on:
// the one-second ticks alone see it through.
class ChangeTickPacer {
public:
    using Answer = std::function<void(const platform::SystemChanges& changes)>;

    static constexpr int kQuietMilliseconds = 1000;

    ChangeTickPacer(platform::ITimerFactory& timers, Answer answer);

    void Notice(const platform::SystemChanges& changes);

private:
    void RestartQuietSecond();
    void QuietSecondPassed();

    Answer answer_;
    // Runs from each answer and each notice until a second has passed without one.
    std::unique_ptr<platform::ITimer> quiet_;
    platform::SystemChanges gathered_;
    bool waiting_ = false;
};

} // namespace quorvik
