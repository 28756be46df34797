#include "update/protocols/FreeDnsProtocol.h"

#include "address/IpAddress.h"
#include "platform/AsciiText.h"
#include "platform/SecretText.h"
#include "update/HostSetup.h"
#include "update/UpdateUrl.h"

namespace quorvik {

namespace {

// Enough for afraid.org's longest message ("ERROR: Unable to locate this record (changed
// password recently? deleted and re-created this dns entry?)") and its addresses.
constexpr std::size_t kMaxShownReply = 160;
constexpr std::string_view kSourceAddress = "the address the request came from";

// The last word of the line that reads as an address, its punctuation around it removed.
std::string LastAddressIn(std::string_view line) {
    std::string named;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) {
            break;
        }
        const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
        std::string_view word = line.substr(start, end - start);
        while (!word.empty() &&
               (word.back() == ',' || word.back() == '.' || word.back() == ';' || word.back() == ')')) {
            word.remove_suffix(1);
        }
        if (!word.empty() && word.front() == '(') {
            word.remove_prefix(1);
        }
        if (IpAddress::Parse(word)) {
            named = std::string(word);
        }
        at = end;
    }
    return named;
}

// The address that a confirming reply confirms for a request that carried `sent` (empty: none, and
// afraid.org took the source address): the one sent, or the one named when none was sent. None when
// the reply names another address than the one sent.
std::optional<std::string> AddressConfirmed(const FreeDnsReply& reply, std::string_view sent) {
    if (reply.named.empty() || sent.empty()) {
        return sent.empty() ? reply.named : std::string(sent);
    }
    const std::optional<IpAddress> asked = IpAddress::Parse(sent);
    if (!asked || *asked != *IpAddress::Parse(reply.named)) {
        return std::nullopt;
    }
    return std::string(sent);
}

} // namespace

std::string BuildFreeDnsUrl(std::string_view serviceBase, std::string_view token, std::string_view address) {
    std::string url(serviceBase);
    url += "/u/" + PercentEncode(token) + "/";
    if (!address.empty()) {
        url += "?ip=" + PercentEncode(address);
    }
    return url;
}

FreeDnsReply ReadFreeDnsReply(std::string_view body, std::string_view secret) {
    FreeDnsReply reply;
    reply.said = ShownReplyLine(body, secret, kMaxShownReply);
    if (ascii::StartsWithIgnoringCase(reply.said, "Updated") ||
        ascii::StartsWithIgnoringCase(reply.said, "No IP change detected")) {
        reply.outcome = FreeDnsOutcome::Confirmed;
        reply.named = LastAddressIn(reply.said);
    } else if (ascii::StartsWithIgnoringCase(reply.said, "ERROR")) {
        reply.outcome = FreeDnsOutcome::Refused;
    }
    return reply;
}

Ipv6Support FreeDnsProtocol::Ipv6Of(const HostSetup& setup) const {
    return setup.password6 ? Ipv6Support::Carried : Ipv6Support::WantsPassword6;
}

UpdateRequest FreeDnsProtocol::FirstRequest(const RequestInputs& inputs, platform::IDebugList&) {
    Forget();
    token_.Keep(inputs.password.value);
    token6_.Keep(inputs.password6);
    const std::string_view base = inputs.serviceBase;
    const auto request6 = [&] {
        // Always with ?ip=: the source address that afraid.org would take may well be the IPv4 one.
        return UpdateRequest{BuildFreeDnsUrl(base, inputs.password6, inputs.address6),
                             HttpRequestForm::NamingQuorvik()};
    };
    if (!inputs.ipv4) {
        reading6_ = true;
        return request6();
    }
    if (!inputs.address6.empty()) {
        ipv6Request_ = request6();
    }
    return UpdateRequest{BuildFreeDnsUrl(base, inputs.password.value, inputs.address),
                         HttpRequestForm::NamingQuorvik()};
}

UpdateOutcome FreeDnsProtocol::Read(const ReplyInputs& inputs) {
    if (inputs.ending == HttpEnding::AuthenticationNeeded) {
        // The 401 that the failure before it has told of.
        return outcome::AlreadyTold{};
    }
    UpdateOutcome outcome = inputs.ending == HttpEnding::Success ? ReadBody(inputs) : ReadTransportEnding(inputs);
    if (!std::holds_alternative<outcome::NextRequest>(outcome)) {
        Forget();
    }
    return outcome;
}

void FreeDnsProtocol::Forget() {
    token_.Wipe();
    token6_.Wipe();
    if (ipv6Request_) {
        WipeSecret(ipv6Request_->url);
    }
    ipv6Request_.reset();
    reading6_ = false;
    confirmed4_.reset();
}

UpdateOutcome FreeDnsProtocol::ReadBody(const ReplyInputs& inputs) {
    const FreeDnsReply reply = ReadFreeDnsReply(inputs.reply.body, reading6_ ? token6_.Value() : token_.Value());
    switch (reply.outcome) {
    case FreeDnsOutcome::Refused:
        return outcome::Refused{"Failure: " + reply.said, "ERROR"};
    case FreeDnsOutcome::TryLater:
        return outcome::TryLater{"Failure: " + (reply.said.empty() ? std::string("Empty Reply") : reply.said),
                                 RetryRule::Answered, std::nullopt};
    case FreeDnsOutcome::Confirmed:
        break;
    }
    const std::string sent(reading6_ ? inputs.address6 : inputs.address);
    const std::optional<std::string> confirmed = AddressConfirmed(reply, sent);
    if (!confirmed) {
        // The record points elsewhere than asked: tried again as after any answer that settles nothing.
        return outcome::TryLater{"Failure: " + reply.said + " (sent " + sent + ")", RetryRule::Answered, std::nullopt};
    }
    if (ipv6Request_) {
        // The A record is set: the AAAA record's request follows, and its reply ends the exchange.
        confirmed4_ = *confirmed;
        reading6_ = true;
        UpdateRequest next = std::move(*ipv6Request_);
        ipv6Request_.reset();
        return outcome::NextRequest{std::move(next)};
    }
    const std::string four = reading6_ ? confirmed4_.value_or("") : *confirmed;
    return WithIpv6(outcome::Confirmed{"Host points to: " + (four.empty() ? std::string(kSourceAddress) : four), four},
                    inputs);
}

} // namespace quorvik
