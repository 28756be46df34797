#include "app/ChangeTickPacer.h"

#include <utility>

namespace quorvik {

ChangeTickPacer::ChangeTickPacer(platform::ITimerFactory& timers, const platform::ISteadyClock& clock, Answer answer)
    : clock_(clock), answer_(std::move(answer)), quiet_(timers.CreateTimer()) {
    quiet_->SetEnabled(false);
    quiet_->SetInterval(kQuietMilliseconds);
    quiet_->SetOnTimer([this] { QuietSecondPassed(); });
}

void ChangeTickPacer::Notice(const platform::SystemChanges& changes) {
    gathered_.interfaces |= changes.interfaces;
    gathered_.hostFiles |= changes.hostFiles;
    if (QuietForASecond()) {
        AnswerGathered();
        return;
    }
    waiting_ = true;
    RestartQuietSecond();
}

bool ChangeTickPacer::QuietForASecond() const {
    return !lastEvent_ || clock_.Now() - *lastEvent_ >= std::chrono::milliseconds(kQuietMilliseconds);
}

void ChangeTickPacer::RestartQuietSecond() {
    lastEvent_ = clock_.Now();
    quiet_->SetEnabled(false);
    quiet_->SetEnabled(true);
}

void ChangeTickPacer::QuietSecondPassed() {
    quiet_->SetEnabled(false);
    if (waiting_) {
        AnswerGathered();
    }
}

void ChangeTickPacer::AnswerGathered() {
    waiting_ = false;
    // The answer opens a quiet second of its own, so that the next notice waits for it.
    RestartQuietSecond();
    answer_(std::exchange(gathered_, {}));
}

} // namespace quorvik
