#pragma once

#include "platform/SteadyClock.h"

#include <chrono>
#include <optional>
#include <string>
#include <unordered_map>

namespace quorvik {

// Why an attempt did not settle a host that its protocol tries until settled, which decides how
// long the host waits before it is tried again for the same address.
enum class RetryRule {
    // The service could not be reached: a lookup, a connection or a secure handshake that failed,
    // or a time-out. An outage is often over in minutes, so the host is tried again after 1 minute,
    // twice as long after each further such attempt, up to 30 minutes.
    Unreached,
    // The service answered, but not with a confirmation or a refusal: its own trouble, a reply it
    // does not document, a certificate refused. It is not pressed: 30 minutes, then twice as long
    // after each further such attempt, up to 4 hours.
    Answered,
};

// When a host that its protocol tries until settled is tried again for the address it was last
// tried for. A wait starts when an attempt ends, by its rule; an attempt that ends without telling
// (an error on the way to the request) waits as for an answer. A new address starts the rows afresh, and so does a
// change of rule. An outcome that settles the host (the address confirmed, or the host refused) forgets the wait. Kept
// for the run: a host tried in an earlier run is due again at once.
class UpdateRetries {
public:
    static constexpr std::chrono::milliseconds kFirstUnreachedWait = std::chrono::minutes(1);
    static constexpr std::chrono::milliseconds kLongestUnreachedWait = std::chrono::minutes(30);
    static constexpr std::chrono::milliseconds kFirstWait = std::chrono::minutes(30);
    static constexpr std::chrono::milliseconds kLongestWait = std::chrono::hours(4);
    // The bounds of a wait that the service asks for itself (Retry-After).
    static constexpr std::chrono::milliseconds kShortestAskedWait = std::chrono::minutes(1);
    static constexpr std::chrono::milliseconds kLongestAskedWait = std::chrono::hours(4);

    explicit UpdateRetries(const platform::ISteadyClock& clock) : clock_(clock) {}

    void Started(const std::string& host, const std::string& address);
    // The attempt under way ended by `rule`; gives the wait that now starts.
    std::chrono::milliseconds Failed(const std::string& host, RetryRule rule);
    // The service answered and asked to be left alone for `asked`, which is kept within the
    // bounds above; gives the wait that now starts.
    std::chrono::milliseconds AskedToWait(const std::string& host, std::chrono::milliseconds asked);
    // The host is settled for `address` without pointing to it (none was sent, and the service
    // took the request's source address): not due again for it in this run.
    void Rest(const std::string& host, const std::string& address);
    void Forget(const std::string& host);
    // For a host last tried for the current address: whether its wait is over.
    bool DueAgain(const std::string& host) const;
    // Whether the host waits, after an attempt that settled nothing, for a moment still to come.
    bool Waiting(const std::string& host) const;
    // When the host's wait ends, on the steady clock, while it is still to come.
    std::optional<std::chrono::milliseconds> WaitEnds(const std::string& host) const;
    // When the first wait still to come ends, so that a walk that is skipped while nothing changed
    // still finds its host; none when every wait has ended already.
    std::optional<std::chrono::milliseconds> NextDue() const;

private:
    enum class Row { None, Unreached, Answered, Asked };
    struct Wait {
        std::string address;
        Row row = Row::None;
        std::chrono::milliseconds length{0};
        std::optional<std::chrono::milliseconds> until; // none: resting for good
    };

    std::chrono::milliseconds Start(const std::string& host, Row row, std::chrono::milliseconds length);

    const platform::ISteadyClock& clock_;
    std::unordered_map<std::string, Wait> waits_;
};

} // namespace quorvik
