/*
 * Turns each ending of an exchange into at most one notification, using a failure count and a told
 * flag for each host; a confirmation erases both, so the next run of failures starts from nothing.
 */
#include "app/FailureNotices.h"

namespace quorvik {

namespace {

std::string Quoted(const std::string& host) {
    return "\"" + host + "\"";
}

} // namespace

std::optional<Notice> FailureNotices::Ended(const std::string& host, ExchangeEnding::Kind ending,
                                            const std::string& words) {
    using Ending = ExchangeEnding::Kind;
    Run& run = runs_[host];
    switch (ending) {
    case Ending::Confirmed: {
        // Copied before the erase, which leaves `run` dangling.
        const bool wasTold = run.told;
        runs_.erase(host);
        if (!wasTold) {
            return std::nullopt;
        }
        return Notice{Quoted(host) + " is up to date again", words, false};
    }
    case Ending::Refused:
        ++run.failures;
        if (run.told) {
            return std::nullopt;
        }
        run.told = true;
        return Notice{Quoted(host) + " was refused", words + "\nGive it a new password with Edit or Host Settings.",
                      true};
    case Ending::TryLater:
        ++run.failures;
        // With kFailuresTold at 3, failures 1 and 2 pass in silence, the third is told, and the
        // fourth finds told set.
        if (run.told || run.failures < kFailuresTold) {
            return std::nullopt;
        }
        run.told = true;
        return Notice{Quoted(host) + " failed " + std::to_string(run.failures) + " times in a row", words, true};
    case Ending::NotSent:
        break;
    }
    return std::nullopt;
}

} // namespace quorvik
