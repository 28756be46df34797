#include "app/PublicAddressCheck.h"

#include "address/HostIpv6Address.h"
#include "address/PublicAddress.h"
#include "http/HttpUrl.h"
#include "settings/SettingsKeys.h"
#include "update/ConnectionFailure.h"

#include <algorithm>

namespace quorvik {

PublicAddressCheck::PublicAddressCheck(platform::IHttpTransport& transport, const platform::ISteadyClock& clock,
                                       platform::IDebugList& debugList, HttpClientTimeouts timeouts, Family family)
    : http_(transport, timeouts), clock_(clock), debugList_(debugList), family_(family),
      address_(family == Family::Ipv4 ? kNoAddress : "") {
    http_.OnSuccess = [this](const HttpClientReply& reply) { Answered(reply.body); };
    http_.OnFailure = [this](const HttpClientReply&) { Failed("Failure"); };
    http_.OnConnectionFailed = [this](const HttpClientReply& reply) { Failed(ConnectionFailureWords(reply)); };
    http_.OnInvalidHost = [this](const HttpClientReply&) { Failed("Invalid Host"); };
}

void PublicAddressCheck::Tick(const std::string& url, int everySeconds, bool mayAsk) {
    if (url != url_) {
        url_ = url;
        nextAsk_.reset();
    }
    const auto now = clock_.Now();
    if (!mayAsk || http_.Busy() || (nextAsk_ && now < *nextAsk_)) {
        return;
    }
    nextAsk_ = now + std::chrono::seconds(std::max(everySeconds, keys::kCheckEveryLeast));
    if (!ParseHttpUrl(url_)) {
        Failed("Not an http:// or https:// address");
        return;
    }
    http_.Get(url_, HttpRequestForm::NamingQuorvik());
}

void PublicAddressCheck::AskSoon() {
    nextAsk_.reset();
}

void PublicAddressCheck::Cancel() {
    if (http_.Busy()) {
        http_.Cancel();
        nextAsk_.reset();
    }
}

void PublicAddressCheck::Answered(std::string_view body) {
    if (family_ == Family::Ipv6) {
        const CheckIp6Reading reading = ReadCheckIp6Reply(body);
        if (!reading.address) {
            Failed(reading.refusal);
            return;
        }
        address_ = Ipv6Text(*reading.address);
    } else {
        const CheckIpReading reading = ReadCheckIpReply(body);
        if (!reading.address) {
            Failed(reading.refusal);
            return;
        }
        address_ = DottedQuad(*reading.address);
    }
    problem_.clear();
    failureSaid_ = false;
}

void PublicAddressCheck::Failed(const std::string& reason) {
    problem_ = reason;
    // The last answer stands; the Debug page hears of the trouble once, until an ask succeeds.
    if (family_ == Family::Ipv4 && !failureSaid_) {
        failureSaid_ = true;
        debugList_.Append("Cannot Check Address: " + reason);
    }
}

} // namespace quorvik
