#include "app/PublicAddressCheck.h"

#include "address/PublicAddress.h"
#include "settings/SettingsKeys.h"
#include "update/ConnectionFailure.h"
#include "update/HttpUrl.h"

#include <algorithm>

namespace quorvik {

PublicAddressCheck::PublicAddressCheck(platform::IHttpTransport& transport, const platform::ISteadyClock& clock,
                                       platform::IDebugList& debugList, HttpClientTimeouts timeouts)
    : http_(transport, timeouts), clock_(clock), debugList_(debugList) {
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
    const CheckIpReading reading = ReadCheckIpReply(body);
    if (!reading.address) {
        Failed(reading.refusal);
        return;
    }
    address_ = DottedQuad(*reading.address);
    failureSaid_ = false;
}

void PublicAddressCheck::Failed(const std::string& reason) {
    // The last answer stands; the Debug page hears of the trouble once, until an ask succeeds.
    if (!failureSaid_) {
        failureSaid_ = true;
        debugList_.Append("Cannot Check Address: " + reason);
    }
}

} // namespace quorvik
