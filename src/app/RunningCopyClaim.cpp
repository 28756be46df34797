#include "app/RunningCopyClaim.h"

#include <chrono>
#include <thread>

namespace quorvik {

namespace {

// A holder opens its channel within moments of taking the hold; five seconds covers a machine
// that is busy starting other programs at login, and is still a wait the user accepts.
constexpr int kRounds = 100;
constexpr auto kRoundEvery = std::chrono::milliseconds(50);

} // namespace

RunningCopyClaim ClaimRunningCopy(platform::IRunningCopy& copy, const std::string& settingsPath,
                                  const std::function<void()>& pause) {
    for (int round = 0; round < kRounds; ++round) {
        if (round > 0) {
            if (pause) {
                pause();
            } else {
                std::this_thread::sleep_for(kRoundEvery);
            }
        }
        switch (copy.Take(settingsPath)) {
        case platform::IRunningCopy::Hold::Taken:
            return RunningCopyClaim::ThisIsTheCopy;
        case platform::IRunningCopy::Hold::Unavailable:
            return RunningCopyClaim::Unguarded;
        case platform::IRunningCopy::Hold::HeldElsewhere:
            break;
        }
        switch (copy.AskHolderToShow()) {
        case platform::IRunningCopy::Knock::Answered:
            return RunningCopyClaim::OtherCopyAsked;
        case platform::IRunningCopy::Knock::Refused:
            return RunningCopyClaim::OtherCopySilent;
        case platform::IRunningCopy::Knock::NoOneListens:
            break;
        }
    }
    return RunningCopyClaim::OtherCopySilent;
}

void ShowForLaterStart(platform::IApplication& application) {
    application.Restore();
    application.BringToFront();
}

void LaterStartRequests::Taken() {
    if (whole_) {
        ShowForLaterStart(application_);
    } else {
        waiting_ = true;
    }
}

void LaterStartRequests::WindowIsWhole() {
    whole_ = true;
    if (waiting_) {
        waiting_ = false;
        loop_.Post([&application = application_] { ShowForLaterStart(application); });
    }
}

std::string SilentCopyText(const std::string& settingsPath) {
    return "Quorvik already runs for " + settingsPath + " but does not answer.";
}

std::string UnguardedLine(const platform::IRunningCopy& copy) {
    return "Cannot Guard Against A Second Copy: " + copy.UnavailableReason();
}

} // namespace quorvik
