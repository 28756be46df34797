/*
 * Carries one trial ask through three states: Ask checks the URL and queues it, Send moves it onto
 * the HTTP client, and the client's handlers turn the result into a sentence for the listener.
 * GiveWay takes a running ask back to the queue. All of them share told_, which Stop clears and
 * Tell empties, so an ask reports at most one final outcome.
 */
#include "app/CheckIpTrial.h"

#include "address/HostIpv6Address.h"
#include "address/PublicAddress.h"
#include "http/HttpUrl.h"
#include "update/ConnectionFailure.h"

#include <utility>

namespace quorvik {

namespace {

constexpr const char* kTryAnother = "try again, or pick another service.";

} // namespace

CheckIpTrial::CheckIpTrial(platform::IHttpTransport& transport, HttpClientTimeouts timeouts)
    : http_(transport, timeouts) {
    http_.OnSuccess = [this](const HttpClientReply& reply) { Answered(reply); };
    http_.OnFailure = [this](const HttpClientReply& reply) {
        // Status 0 means that no HTTP status came with the failure, so the words rest on
        // failureDetail instead, when there is any.
        if (reply.status != 0) {
            Tell("The service answered with an error (HTTP " + std::to_string(reply.status) +
                 "): check its address, or pick another service.");
        } else {
            Tell("The service gave no complete answer" +
                 (reply.failureDetail.empty() ? std::string() : " (" + reply.failureDetail + ")") + ": " + kTryAnother);
        }
    };
    http_.OnConnectionFailed = [this](const HttpClientReply& reply) {
        if (reply.result == platform::HttpTransportResult::CertificateRefused) {
            Tell("The service cannot be asked securely (" + ConnectionFailureWords(reply) + "): pick another service.");
        } else {
            Tell("Cannot connect to the service: check the network connection, or " + std::string(kTryAnother));
        }
    };
    http_.OnInvalidHost = [this](const HttpClientReply&) {
        Tell("The service's name was not found: check its address and the network connection.");
    };
}

void CheckIpTrial::Ask(const std::string& url, Told told, bool ipv6) {
    // Comes before told_ is set, because Stop clears it; the replaced ask's listener hears
    // nothing.
    Stop();
    told_ = std::move(told);
    ipv6_ = ipv6;
    // A refused URL leaves waiting_ false, so a later Send does nothing.
    if (!ParseHttpUrl(url)) {
        Tell("The service's address must begin with http:// or https://.");
        return;
    }
    url_ = url;
    waiting_ = true;
}

void CheckIpTrial::Send() {
    if (!waiting_) {
        return;
    }
    // Cleared before the listener runs, so that a Send from inside it finds nothing queued.
    waiting_ = false;
    if (told_) {
        told_("Asking the service...", false);
    }
    http_.Get(url_, HttpRequestForm::NamingQuorvik());
}

void CheckIpTrial::GiveWay() {
    if (http_.Busy()) {
        http_.Cancel();
        // url_ and told_ are kept, so the next Send repeats the same ask to the same listener.
        waiting_ = true;
    }
}

void CheckIpTrial::Stop() {
    http_.Cancel();
    waiting_ = false;
    told_ = nullptr;
}

void CheckIpTrial::Tell(const std::string& words) {
    // Taken first: the listener may start the next ask.
    Told told = std::exchange(told_, nullptr);
    if (told) {
        told(words, true);
    }
}

void CheckIpTrial::Answered(const HttpClientReply& reply) {
    std::string address;
    std::string refusal;
    if (ipv6_) {
        const CheckIp6Reading reading = ReadCheckIp6Reply(reply.body);
        address = reading.address ? Ipv6Text(*reading.address) : std::string();
        refusal = reading.refusal;
    } else {
        const CheckIpReading reading = ReadCheckIpReply(reply.body);
        address = reading.address ? DottedQuad(*reading.address) : std::string();
        refusal = reading.refusal;
    }
    if (!address.empty()) {
        Tell(std::string(ipv6_ ? "Your public IPv6 address is " : "Your public address is ") + address);
    } else {
        Tell("The service answered, but not with one public address (" + refusal + "): pick another service.");
    }
}

} // namespace quorvik
