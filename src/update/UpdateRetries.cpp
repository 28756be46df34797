#include "update/UpdateRetries.h"

#include <algorithm>

namespace quorvik {

void UpdateRetries::Started(const std::string& host, const std::string& address) {
    Wait& wait = waits_[host];
    if (wait.address != address) {
        wait = Wait{address, Row::None, {}, std::nullopt};
    }
    // Until the attempt ends, and if it ends without telling how, the host waits as for an answer:
    // it must not be sent again at the next tick.
    wait.until = clock_.Now() + kFirstWait;
}

std::chrono::milliseconds UpdateRetries::Failed(const std::string& host, RetryRule rule) {
    const auto found = waits_.find(host);
    const Row row = rule == RetryRule::Unreached ? Row::Unreached : Row::Answered;
    const auto first = rule == RetryRule::Unreached ? kFirstUnreachedWait : kFirstWait;
    const auto longest = rule == RetryRule::Unreached ? kLongestUnreachedWait : kLongestWait;
    const bool again = found != waits_.end() && found->second.row == row;
    return Start(host, row, again ? std::min(found->second.length * 2, longest) : first);
}

std::chrono::milliseconds UpdateRetries::AskedToWait(const std::string& host, std::chrono::milliseconds asked) {
    return Start(host, Row::Asked, std::clamp(asked, kShortestAskedWait, kLongestAskedWait));
}

std::chrono::milliseconds UpdateRetries::Start(const std::string& host, Row row, std::chrono::milliseconds length) {
    Wait& wait = waits_[host];
    wait.row = row;
    wait.length = length;
    wait.until = clock_.Now() + length;
    return length;
}

void UpdateRetries::Rest(const std::string& host, const std::string& address) {
    waits_[host] = Wait{address, Row::None, {}, std::nullopt};
}

void UpdateRetries::Forget(const std::string& host) {
    waits_.erase(host);
}

bool UpdateRetries::DueAgain(const std::string& host) const {
    const auto found = waits_.find(host);
    return found == waits_.end() || (found->second.until && clock_.Now() >= *found->second.until);
}

bool UpdateRetries::Waiting(const std::string& host) const {
    const auto found = waits_.find(host);
    return found != waits_.end() && found->second.until && clock_.Now() < *found->second.until;
}

std::optional<std::chrono::milliseconds> UpdateRetries::WaitEnds(const std::string& host) const {
    return Waiting(host) ? waits_.at(host).until : std::nullopt;
}

std::optional<std::chrono::milliseconds> UpdateRetries::NextDue() const {
    // A wait that has ended stays ended until the host's next attempt, so only the waits still to
    // come can make a host due later without any other change.
    const auto now = clock_.Now();
    std::optional<std::chrono::milliseconds> first;
    for (const auto& [host, wait] : waits_) {
        if (wait.until && *wait.until > now && (!first || *wait.until < *first)) {
            first = wait.until;
        }
    }
    return first;
}

} // namespace quorvik
