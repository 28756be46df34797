#include "app/ChangeTickPacer.h"

#include <utility>

namespace quorvik {

ChangeTickPacer::ChangeTickPacer(platform::ITimerFactory& timers, Answer answer)
    : answer_(std::move(answer)), quiet_(timers.CreateTimer()) {
    quiet_->SetEnabled(false);
    quiet_->SetInterval(kQuietMilliseconds);
    quiet_->SetOnTimer([this] { QuietSecondPassed(); });
}

void ChangeTickPacer::Notice(const platform::SystemChanges& changes) {
    if (!quiet_->Enabled()) {
        RestartQuietSecond();
        answer_(changes);
        return;
    }
    gathered_.interfaces |= changes.interfaces;
    gathered_.hostFiles |= changes.hostFiles;
    waiting_ = true;
    RestartQuietSecond();
}

void ChangeTickPacer::RestartQuietSecond() {
    quiet_->SetEnabled(false);
    quiet_->SetEnabled(true);
}

void ChangeTickPacer::QuietSecondPassed() {
    quiet_->SetEnabled(false);
    if (!waiting_) {
        return;
    }
    waiting_ = false;
    // The answer opens a quiet second of its own, so that the next notice waits for it.
    RestartQuietSecond();
    answer_(std::exchange(gathered_, {}));
}

} // namespace quorvik
