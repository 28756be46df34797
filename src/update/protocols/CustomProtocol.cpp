#include "update/protocols/CustomProtocol.h"

#include "update/HostSetup.h"
#include "update/protocols/CustomUrl.h"

namespace quorvik {

namespace {
constexpr std::string_view kSourceAddress = "the address the request came from";
} // namespace

std::optional<outcome::Refused> CustomProtocol::CheckSetup(const std::string&, const HostSetup& setup) const {
    const std::string problem = CustomUrlProblem(setup.server);
    if (problem.empty()) {
        return std::nullopt;
    }
    return outcome::Refused{"Cannot Use Server: " + problem, "server", RefusedFor::Server};
}

NonPublicAddress CustomProtocol::WithoutPublicAddress(const HostSetup& setup) const {
    // What a provider makes of an empty %i is its own affair: it may publish nothing, or fail.
    // A URL without %i never sends an address, and the provider takes the request's source one.
    return CustomUrlCarriesAddress(setup.server) ? NonPublicAddress::Waits : NonPublicAddress::LeftOut;
}

Ipv6Support CustomProtocol::Ipv6Of(const HostSetup& setup) const {
    return CustomUrlCarriesAddress6(setup.server) ? Ipv6Support::Carried : Ipv6Support::None;
}

std::optional<ServiceAddress> CustomProtocol::ServiceOf(const HostSetup&) const {
    // The host's "server" is a whole URL, judged by CheckSetup: it never goes to the service of
    // every host, and no base of a service is read from it.
    return ServiceAddress{};
}

UpdateRequest CustomProtocol::FirstRequest(const RequestInputs& inputs, platform::IDebugList&) {
    successText_ = inputs.setup.success;
    CustomUrl filled = ExpandCustomUrl(
        inputs.setup.server, CustomUrlValues{inputs.host, inputs.setup.login, inputs.password.value,
                                             inputs.ipv4 ? inputs.address : std::string_view(), inputs.address6});
    return UpdateRequest{std::move(filled.url), HttpRequestForm::NamingQuorvik()};
}

UpdateOutcome CustomProtocol::Read(const ReplyInputs& inputs) {
    switch (inputs.ending) {
    case HttpEnding::Success:
    case HttpEnding::Failure:
        break;
    case HttpEnding::AuthenticationNeeded:
        // The 401 that the failure before it has told of.
        return outcome::AlreadyTold{};
    case HttpEnding::ConnectionFailed:
    case HttpEnding::InvalidHost:
        return ReadTransportEnding(inputs);
    }
    const HttpClientReply& reply = inputs.reply;
    // A redirect not followed, a time-out: the client's own failure, whatever status came last.
    if (inputs.ending == HttpEnding::Failure &&
        (reply.result != platform::HttpTransportResult::Replied || !reply.failureDetail.empty())) {
        return ReadTransportEnding(inputs, StatusInLine::Named);
    }
    switch (ReadCustomReply(reply.status, reply.body, successText_)) {
    case CustomReplyOutcome::Confirmed:
        // The address sent, not the current one, which a tick may have changed during the request.
        return WithIpv6(outcome::Confirmed{"Host points to: " + (inputs.address.empty() ? std::string(kSourceAddress)
                                                                                        : std::string(inputs.address)),
                                           std::string(inputs.address)},
                        inputs);
    case CustomReplyOutcome::InvalidPassword:
        return outcome::Refused{"Invalid Password", std::to_string(reply.status), RefusedFor::Password};
    case CustomReplyOutcome::SuccessTextMissing:
        return outcome::TryLater{"Failure: No Success Text In The Reply", RetryRule::Answered, std::nullopt};
    case CustomReplyOutcome::HttpError:
        break;
    }
    if (reply.status == 0) {
        return outcome::TryLater{"Failure: Not An HTTP Reply", RetryRule::Answered, std::nullopt};
    }
    return ReadTransportEnding(inputs, StatusInLine::Named);
}

} // namespace quorvik
