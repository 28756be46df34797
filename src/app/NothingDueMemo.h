#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvik {

// Everything that decides which host the update cycle's walk picks: the settings file as it stands,
// the current address, the names in the host list, and when the first retry wait of a host that
// failed for a passing reason ends (the waits change only with an attempt and its outcome, which
// write the file).
struct WalkInputs {
    std::uint64_t settingsVersion = 0;
    std::string address;
    std::uint64_t hostsVersion = 0;
    std::optional<std::chrono::milliseconds> firstRetryDue; // on the steady clock
    friend bool operator==(const WalkInputs&, const WalkInputs&) = default;
};

// What the last walk of the host list learnt when it found no host due. The walk's answer follows
// from its inputs and the time alone, so while none of the inputs has changed since and no retry
// wait has ended, a new walk would find no host due either, and a tick need not read every host's
// keys again. At a million hosts that walk is most of what an idle second costs.
class NothingDueMemo {
public:
    // Whether a walk with these inputs, at this moment of the steady clock and of the UTC one,
    // would find no host due, as the last walk found.
    bool NothingCanBeDue(const WalkInputs& inputs, std::chrono::milliseconds now, std::chrono::seconds utcNow) const {
        return seen_ && *seen_ == inputs && (!inputs.firstRetryDue || now < *inputs.firstRetryDue) &&
               (!firstRefreshDue_ || utcNow < *firstRefreshDue_);
    }
    // `firstRefreshDue`: when the first refresh that the walk found still to come is due (UTC), since
    // only time makes it due.
    void RememberNothingDue(WalkInputs inputs, std::optional<std::chrono::seconds> firstRefreshDue) {
        seen_ = std::move(inputs);
        firstRefreshDue_ = firstRefreshDue;
    }
    void Forget() { seen_.reset(); }

private:
    std::optional<WalkInputs> seen_;
    std::optional<std::chrono::seconds> firstRefreshDue_;
};

} // namespace quorvik
