/*
 * Builds the DuckDNS update request for a host and turns the reply into an outcome. CheckSetup and
 * FirstRequest both rely on DuckDnsSubname, so the name that is checked is the name that is sent.
 * FirstRequest also keeps the token in token_, which ReadBody needs when it prepares the reply
 * text for display, so a Read belongs to the FirstRequest before it. The state holds one exchange
 * at a time.
 */
#include "update/protocols/DuckDnsProtocol.h"

#include "platform/AsciiText.h"
#include "update/HostSetup.h"
#include "update/UpdateUrl.h"

namespace quorvik {

namespace {

// The leading dot ties the match to a label boundary: "myduckdns.org" does not end in it and is
// refused for its own dot.
constexpr std::string_view kZone = ".duckdns.org";
// Room for any word DuckDNS documents and a short message of a proxy on the way.
constexpr std::size_t kMaxShownReply = 64;
constexpr std::string_view kSourceAddress = "the address the request came from";

} // namespace

std::optional<std::string> DuckDnsSubname(std::string_view host) {
    if (host.ends_with('.')) {
        host.remove_suffix(1);
    }
    // "Home.DuckDNS.org." has lost its final dot by now; cutting the 12 characters of the zone
    // leaves "Home". A bare "duckdns.org" is too short to match and is refused below.
    if (host.size() > kZone.size() && ascii::EqualIgnoringCase(host.substr(host.size() - kZone.size()), kZone)) {
        host.remove_suffix(kZone.size());
    } else if (host.find('.') != std::string_view::npos) {
        return std::nullopt;
    }
    // A deeper name would update its parent's record, which is not the host the user listed.
    if (host.empty() || host.find('.') != std::string_view::npos) {
        return std::nullopt;
    }
    return std::string(host);
}

std::string BuildDuckDnsUrl(std::string_view serviceBase, std::string_view subname, std::string_view token,
                            std::string_view address, std::string_view address6) {
    std::string url(serviceBase);
    url += "/update?domains=" + PercentEncode(subname) + "&token=" + PercentEncode(token) +
           "&ip=" + PercentEncode(address);
    if (!address6.empty()) {
        url += "&ipv6=" + PercentEncode(address6);
    }
    return url;
}

std::optional<outcome::Refused> DuckDnsProtocol::CheckSetup(const std::string& host, const HostSetup&) const {
    if (DuckDnsSubname(host)) {
        return std::nullopt;
    }
    return outcome::Refused{"Cannot Use Host: Not a name directly under duckdns.org", "host", RefusedFor::HostName};
}

UpdateRequest DuckDnsProtocol::FirstRequest(const RequestInputs& inputs, platform::IDebugList&) {
    token_.Keep(inputs.password.value);
    const std::string_view base = inputs.serviceBase;
    // A name that CheckSetup would refuse has no subname and goes in as written.
    return UpdateRequest{BuildDuckDnsUrl(base, DuckDnsSubname(inputs.host).value_or(inputs.host), inputs.password.value,
                                         inputs.ipv4 ? inputs.address : std::string_view(), inputs.address6),
                         HttpRequestForm::NamingQuorvik()};
}

UpdateOutcome DuckDnsProtocol::Read(const ReplyInputs& inputs) {
    if (inputs.ending == HttpEnding::AuthenticationNeeded) {
        // The 401 that the failure before it has told of.
        return outcome::AlreadyTold{};
    }
    UpdateOutcome outcome = inputs.ending == HttpEnding::Success ? ReadBody(inputs) : ReadTransportEnding(inputs);
    // Wiped only after the outcome is built, because ReadBody still passes the token to
    // ShownReplyLine.
    token_.Wipe();
    return outcome;
}

UpdateOutcome DuckDnsProtocol::ReadBody(const ReplyInputs& inputs) const {
    const std::string said = ShownReplyLine(inputs.reply.body, token_.Value(), kMaxShownReply);
    // The whole first word is compared, so "OK" followed by more text confirms, while "OKAY" does
    // not.
    const std::string_view word = std::string_view(said).substr(0, said.find_first_of(" \t"));
    if (ascii::EqualIgnoringCase(word, "OK")) {
        // Without verbose=true DuckDNS names no address: "OK" confirms the one sent.
        const std::string sent(inputs.address);
        return WithIpv6(
            outcome::Confirmed{"Host points to: " + (sent.empty() ? std::string(kSourceAddress) : sent), sent}, inputs);
    }
    if (ascii::EqualIgnoringCase(word, "KO")) {
        return outcome::Refused{"Invalid Password", "KO", RefusedFor::Password};
    }
    // Any other word, or an empty body, settles nothing about the record, so the host stays due
    // for another try.
    return outcome::TryLater{"Failure: " + (said.empty() ? std::string("Empty Reply") : said), RetryRule::Answered,
                             std::nullopt};
}

} // namespace quorvik
