#pragma once

#include "platform/SteadyClock.h"

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>

namespace quorvik {

// When a dyndns2 host is tried again for the address it was last tried for: a wait that starts
// with each attempt, 30 minutes after the first and twice as long after each further attempt for
// the same address, up to 4 hours, so that a service in trouble is not pressed. An outcome that
// settles the host (the address confirmed, or the host refused) forgets the wait. Kept for the
// run: a host tried in an earlier run is due again at once.
class UpdateRetries {
public:
    static constexpr std::chrono::milliseconds kFirstWait = std::chrono::minutes(30);
    static constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(4);

    explicit UpdateRetries(const platform::ISteadyClock& clock) : clock_(clock) {}

    void Started(const std::string& host, const std::string& address);
    void Forget(const std::string& host);
    // For a host last tried for the current address: whether its wait is over.
    bool DueAgain(const std::string& host) const;
    // When the first wait still to come ends, so that a walk that is skipped while nothing changed
    // still finds its host; none when every wait has ended already.
    std::optional<std::chrono::milliseconds> NextDue() const;

private:
    struct Wait {
        std::string address;
        std::chrono::milliseconds length;
        std::chrono::milliseconds until;
    };

    const platform::ISteadyClock& clock_;
    std::unordered_map<std::string, Wait> waits_;
};

} // namespace quorvik
