#pragma once

#include "update/UpdateExchange.h"

#include <map>
#include <optional>
#include <string>

namespace quorvik {

// A desktop notification's words.
struct Notice {
    std::string summary;
    std::string body;
    bool warning = false;
};

// When a host's failures are worth a notification: once when it is refused, or when it has failed
// kFailuresTold times in a row, and once when it is confirmed again after that; a run of failures
// is told once however long it lasts. Kept for the run.
class FailureNotices {
public:
    static constexpr int kFailuresTold = 3;

    // The notification that the attempt's ending calls for, if any.
    std::optional<Notice> Ended(const std::string& host, ExchangeEnding::Kind ending, const std::string& words);

private:
    struct Run {
        int failures = 0;
        bool told = false;
    };
    std::map<std::string, Run> runs_;
};

} // namespace quorvik
