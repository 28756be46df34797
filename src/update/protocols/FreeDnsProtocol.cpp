#include "update/protocols/FreeDnsProtocol.h"

#include "address/IpAddress.h"
#include "platform/AsciiText.h"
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

UpdateRequest FreeDnsProtocol::FirstRequest(const RequestInputs& inputs, platform::IDebugList&) {
    token_.Keep(inputs.password.value);
    const std::string_view base = inputs.serviceBase;
    return UpdateRequest{BuildFreeDnsUrl(base, inputs.password.value, inputs.address),
                         HttpRequestForm::NamingQuorvik()};
}

UpdateOutcome FreeDnsProtocol::Read(const ReplyInputs& inputs) {
    if (inputs.ending == HttpEnding::AuthenticationNeeded) {
        // The 401 that the failure before it has told of.
        return outcome::AlreadyTold{};
    }
    UpdateOutcome outcome = inputs.ending == HttpEnding::Success ? ReadBody(inputs) : ReadTransportEnding(inputs);
    token_.Wipe();
    return outcome;
}

UpdateOutcome FreeDnsProtocol::ReadBody(const ReplyInputs& inputs) const {
    const FreeDnsReply reply = ReadFreeDnsReply(inputs.reply.body, token_.Value());
    switch (reply.outcome) {
    case FreeDnsOutcome::Refused:
        return outcome::Refused{"Failure: " + reply.said, "ERROR"};
    case FreeDnsOutcome::TryLater:
        return outcome::TryLater{"Failure: " + (reply.said.empty() ? std::string("Empty Reply") : reply.said),
                                 RetryRule::Answered, std::nullopt};
    case FreeDnsOutcome::Confirmed:
        break;
    }
    const std::string sent(inputs.address);
    if (reply.named.empty() || sent.empty()) {
        const std::string& confirmed = sent.empty() ? reply.named : sent;
        return outcome::Confirmed{"Host points to: " + (confirmed.empty() ? std::string(kSourceAddress) : confirmed),
                                  confirmed};
    }
    const std::optional<IpAddress> asked = IpAddress::Parse(sent);
    if (!asked || *asked != *IpAddress::Parse(reply.named)) {
        // The record points elsewhere than asked: tried again as after any answer that settles nothing.
        return outcome::TryLater{"Failure: " + reply.said + " (sent " + sent + ")", RetryRule::Answered, std::nullopt};
    }
    return outcome::Confirmed{"Host points to: " + sent, sent};
}

} // namespace quorvik
