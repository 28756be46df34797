#include "update/UpdateRetries.h"

#include <algorithm>

namespace quorvik {

void UpdateRetries::Started(const std::string& host, const std::string& address) {
    const auto now = clock_.Now();
    const auto found = waits_.find(host);
    if (found == waits_.end() || found->second.address != address) {
        waits_[host] = Wait{address, kFirstWait, now + kFirstWait};
        return;
    }
    Wait& wait = found->second;
    wait.length = std::min(wait.length * 2, kLongestWait);
    wait.until = now + wait.length;
}

void UpdateRetries::Forget(const std::string& host) {
    waits_.erase(host);
}

bool UpdateRetries::DueAgain(const std::string& host) const {
    const auto found = waits_.find(host);
    return found == waits_.end() || clock_.Now() >= found->second.until;
}

std::optional<std::chrono::milliseconds> UpdateRetries::NextDue() const {
    // A wait that has ended stays ended until the host's next attempt, so only the waits still to
    // come can make a host due later without any other change.
    const auto now = clock_.Now();
    std::optional<std::chrono::milliseconds> first;
    for (const auto& [host, wait] : waits_) {
        if (wait.until > now && (!first || wait.until < *first)) {
            first = wait.until;
        }
    }
    return first;
}

} // namespace quorvik
