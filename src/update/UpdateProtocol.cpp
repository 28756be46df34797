#include "update/UpdateProtocol.h"

#include "update/ConnectionFailure.h"
#include "update/RetryAfter.h"

namespace quorvik {

std::optional<outcome::Refused> UpdateProtocol::CheckSetup(const std::string&, const HostSetup&) const {
    return std::nullopt;
}

std::optional<ServiceAddress> UpdateProtocol::ServiceOf(const HostSetup& setup) const {
    if (!setup.server.empty()) {
        return ReadServiceAddress(setup.server, "https");
    }
    if (const std::string_view own = OwnServer(); !own.empty()) {
        return ReadServiceAddress(own, "");
    }
    return std::nullopt;
}

UpdateOutcome ReadTransportEnding(const ReplyInputs& inputs, StatusInLine status) {
    using platform::HttpTransportResult;
    const HttpClientReply& reply = inputs.reply;
    switch (inputs.ending) {
    case HttpEnding::InvalidHost:
        return outcome::TryLater{"Invalid Host", RetryRule::Unreached, std::nullopt};
    case HttpEnding::ConnectionFailed:
        // A refused certificate stays refused until the service mends it: it is not asked every minute.
        return outcome::TryLater{ConnectionFailureWords(reply),
                                 reply.result == HttpTransportResult::CertificateRefused ? RetryRule::Answered
                                                                                         : RetryRule::Unreached,
                                 std::nullopt};
    case HttpEnding::AuthenticationNeeded:
        return outcome::TryLater{"Authorization Needed", RetryRule::Answered, std::nullopt};
    case HttpEnding::Success:
    case HttpEnding::Failure:
        break;
    }
    // Only an HTTP error has a status to name: a reply cut short may have brought a 200 first.
    const bool httpError = reply.result == HttpTransportResult::Replied && reply.status >= 400;
    std::string line = !reply.failureDetail.empty()                 ? "Failure: " + reply.failureDetail
                       : status == StatusInLine::Named && httpError ? "Failure: HTTP " + std::to_string(reply.status)
                                                                    : std::string("Failure");
    // A reply that came (an HTTP error, a redirect that was not followed) is the service's answer;
    // a reset or a time-out while it was awaited is a service that could not be reached.
    if (reply.result != HttpTransportResult::Replied) {
        return outcome::TryLater{std::move(line), RetryRule::Unreached, std::nullopt};
    }
    // A busy service may say how long to leave it alone.
    const bool mayAskToWait = reply.status == 429 || reply.status == 503;
    return outcome::TryLater{std::move(line), RetryRule::Answered,
                             mayAskToWait ? RetryAfterWait(reply.retryAfter, reply.date, inputs.utcClock.SinceEpoch())
                                          : std::nullopt};
}

} // namespace quorvik

namespace quorvik {

outcome::Confirmed WithIpv6(outcome::Confirmed confirmed, const ReplyInputs& inputs) {
    if (inputs.address6.empty()) {
        return confirmed;
    }
    const std::string address6(inputs.address6);
    confirmed.address6 = address6;
    if (!inputs.ipv4) {
        confirmed.ipv4 = false;
        confirmed.line = "Host points to: " + address6;
    } else {
        confirmed.line += " and " + address6;
    }
    return confirmed;
}

} // namespace quorvik
