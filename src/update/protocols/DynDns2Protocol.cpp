#include "update/protocols/DynDns2Protocol.h"

#include "address/IpAddress.h"
#include "platform/AsciiText.h"
#include "platform/SecretText.h"
#include "update/HostSetup.h"
#include "update/UpdateServiceBase.h"
#include "update/UpdateUrl.h"

#include <array>
#include <cstdint>

namespace quorvik {

namespace {

// Enough for every documented word; a longer one is cut before it reaches the Debug page.
constexpr std::size_t kMaxWordLength = 32;
// Longer than the text of any address (45, IPv6 with an IPv4 tail), so that what is kept of a
// longer word never reads as one.
constexpr std::size_t kMaxNamedLength = 46;

constexpr std::array kRefusingWords{"badauth",  "nohost",  "notfqdn", "!yours",   "!active",
                                    "!donator", "numhost", "abuse",   "badagent", "badsys"};

// What a provider that blocks anonymous clients reads: the program, its version and whom to ask.
std::string UserAgentWithContact() {
    return std::string("User-Agent: Quorvik/") + QuorvikVersion + " " + QuorvikContact;
}

// A name that a provider which reads the password alone takes as well as any.
constexpr std::string_view kAnyLogin = "none";

std::string EncodeBase64(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t left = bytes.size() - i;
        std::uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
        if (left > 1) {
            group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        }
        if (left > 2) {
            group |= static_cast<unsigned char>(bytes[i + 2]);
        }
        text += kAlphabet[(group >> 18) & 0x3F];
        text += kAlphabet[(group >> 12) & 0x3F];
        text += left > 1 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        text += left > 2 ? kAlphabet[group & 0x3F] : '=';
    }
    return text;
}

std::string_view FirstWord(std::string_view body) {
    const std::size_t start = body.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) {
        return {};
    }
    body.remove_prefix(start);
    return body.substr(0, body.find_first_of(" \t\r\n"));
}

// The word after `word` (a view into `body`) on the same line; an address on the next line belongs
// to another host's answer.
std::string_view NextWordOnLine(std::string_view body, std::string_view word) {
    std::string_view rest = body.substr(static_cast<std::size_t>(word.data() - body.data()) + word.size());
    const std::size_t start = rest.find_first_not_of(" \t");
    if (start == std::string_view::npos || rest[start] == '\r' || rest[start] == '\n') {
        return {};
    }
    rest.remove_prefix(start);
    return rest.substr(0, rest.find_first_of(" \t\r\n"));
}

std::string Shown(std::string_view word, std::size_t length = kMaxWordLength) {
    std::string shown;
    for (const char c : word.substr(0, length)) {
        shown += (c > 0x20 && c < 0x7F) ? c : '?';
    }
    return shown;
}

DynDns2Outcome OutcomeOf(std::string_view word) {
    if (ascii::EqualIgnoringCase(word, "good") || ascii::EqualIgnoringCase(word, "nochg")) {
        return DynDns2Outcome::Confirmed;
    }
    if (ascii::EqualIgnoringCase(word, "badauth")) {
        return DynDns2Outcome::BadPassword;
    }
    if (ascii::EqualIgnoringCase(word, "nohost") || ascii::EqualIgnoringCase(word, "notfqdn") ||
        ascii::EqualIgnoringCase(word, "!yours") || ascii::EqualIgnoringCase(word, "!active")) {
        return DynDns2Outcome::BadHostName;
    }
    for (const char* refusing : kRefusingWords) {
        if (ascii::EqualIgnoringCase(word, refusing)) {
            return DynDns2Outcome::Refused;
        }
    }
    return DynDns2Outcome::TryLater;
}

} // namespace

std::string BasicCredentials(std::string_view login, std::string_view password) {
    std::string pair;
    pair.reserve(login.size() + 1 + password.size());
    pair.append(login).append(":").append(password);
    std::string credentials = "Basic " + EncodeBase64(pair);
    WipeSecret(pair);
    return credentials;
}

std::string LoginProblem(std::string_view login) {
    return login.find(':') == std::string_view::npos ? std::string() : std::string("Has a colon");
}

std::string BuildDynDns2Url(std::string_view serviceBase, std::string_view host, std::string_view address,
                            std::string_view addressKey) {
    std::string url(serviceBase);
    url += "/nic/update?hostname=" + PercentEncode(host);
    if (!address.empty()) {
        url += "&" + std::string(addressKey) + "=" + PercentEncode(address);
    }
    return url;
}

DynDns2Reply ReadDynDns2Reply(std::string_view body) {
    const std::string_view word = FirstWord(body);
    const std::string_view named = word.empty() ? std::string_view() : NextWordOnLine(body, word);
    return DynDns2Reply{OutcomeOf(word), Shown(word), std::string(named.substr(0, kMaxNamedLength))};
}

std::string DynDns2Reply::Said() const {
    return named.empty() ? word : word + " " + Shown(named, kMaxNamedLength);
}

std::optional<std::string> AddressConfirmed(const DynDns2Reply& reply, std::string_view sent) {
    if (reply.named.empty()) {
        return std::string(sent);
    }
    const std::optional<IpAddress> named = IpAddress::Parse(reply.named);
    if (!named) {
        return std::nullopt;
    }
    if (sent.empty()) {
        return named->Text();
    }
    const std::optional<IpAddress> asked = IpAddress::Parse(sent);
    if (!asked || *asked != *named) {
        return std::nullopt;
    }
    return std::string(sent);
}

std::string DynDns2Protocol::LoginOf(const std::string& host, const HostSetup& setup) const {
    if (preset_ && preset_->login == PresetLogin::Ignored && setup.login.empty()) {
        return std::string(kAnyLogin);
    }
    return setup.LoginFor(host);
}

std::optional<outcome::Refused> DynDns2Protocol::CheckSetup(const std::string& host, const HostSetup& setup) const {
    const std::string problem = LoginProblem(LoginOf(host, setup));
    if (problem.empty()) {
        return std::nullopt;
    }
    return outcome::Refused{
        "Cannot Use Login: " + problem + (setup.login.empty() ? " (the host name stands for it)" : ""), "login"};
}

NonPublicAddress DynDns2Protocol::WithoutPublicAddress(const HostSetup&) const {
    // Without myip the provider takes the request's source address; but one that deletes the
    // record of a family left out would delete the IPv4 record of a request that went over IPv6.
    return preset_ && preset_->preservesOtherFamily ? NonPublicAddress::Waits : NonPublicAddress::LeftOut;
}

Ipv6Support DynDns2Protocol::Ipv6Of(const HostSetup&) const {
    return !preset_ || !preset_->ipv6Key.empty() ? Ipv6Support::Carried : Ipv6Support::None;
}

bool DynDns2Protocol::OneFamilyPerRequest() const {
    return preset_ && (preset_->ipv6Key == preset_->ipv4Key || !preset_->ipv6Server.empty()) &&
           !preset_->preservesOtherFamily;
}

std::string DynDns2Protocol::BothFamiliesUrl(const RequestInputs& inputs) const {
    const std::string_view address4 = inputs.ipv4 ? inputs.address : std::string_view();
    if (!preset_) {
        // One key for both, as most dyndns2 servers read it: "myip=<IPv4>,<IPv6>".
        std::string url = BuildDynDns2Url(inputs.serviceBase, inputs.host, address4);
        if (!inputs.address6.empty()) {
            url += (address4.empty() ? "&myip=" : "%2C") + PercentEncode(inputs.address6);
        }
        return url;
    }
    std::string url = BuildDynDns2Url(inputs.serviceBase, inputs.host, address4, preset_->ipv4Key);
    if (!inputs.address6.empty()) {
        url += "&" + std::string(preset_->ipv6Key) + "=" + PercentEncode(inputs.address6);
    } else if (preset_->preservesOtherFamily) {
        // Left out, the IPv6 record would be deleted by an update of the IPv4 one.
        url += "&" + std::string(preset_->ipv6Key) + "=preserve";
    }
    if (!inputs.ipv4 && preset_->preservesOtherFamily) {
        url += "&" + std::string(preset_->ipv4Key) + "=preserve";
    }
    return url;
}

std::string DynDns2Protocol::OneFamilyUrl(const RequestInputs& inputs, bool ipv6) const {
    // A host's own server serves both families; the preset's has one for each.
    const std::string_view base =
        ipv6 && inputs.setup.server.empty() && !preset_->ipv6Server.empty() ? preset_->ipv6Server : inputs.serviceBase;
    return BuildDynDns2Url(base, inputs.host, ipv6 ? inputs.address6 : inputs.address,
                           ipv6 ? preset_->ipv6Key : preset_->ipv4Key);
}

std::string_view DynDns2Protocol::OwnServer() const {
    return preset_ ? std::string_view(preset_->server) : std::string_view();
}

UpdateRequest DynDns2Protocol::FirstRequest(const RequestInputs& inputs, platform::IDebugList& debugList) {
    credentialNotes_.BeforeSending(inputs.host, inputs.serviceBase, inputs.setup, inputs.password, debugList);
    accountWide_ =
        preset_ && !preset_->accountWideHost.empty() && ascii::EqualIgnoringCase(inputs.host, preset_->accountWideHost);
    HttpRequestForm form = HttpRequestForm::NamingQuorvik();
    if (preset_ && preset_->userAgentWithContact) {
        form.lines.front() = UserAgentWithContact();
    }
    form.credentialLine =
        "Authorization: " + BasicCredentials(LoginOf(inputs.host, inputs.setup), inputs.password.value);
    if (ipv6Request_) {
        WipeSecret(ipv6Request_->form.credentialLine);
    }
    ipv6Request_.reset();
    confirmed4_.reset();
    if (!OneFamilyPerRequest() || inputs.address6.empty()) {
        return UpdateRequest{BothFamiliesUrl(inputs), std::move(form)};
    }
    if (!inputs.ipv4) {
        return UpdateRequest{OneFamilyUrl(inputs, true), std::move(form)};
    }
    ipv6Request_ = UpdateRequest{OneFamilyUrl(inputs, true), form};
    return UpdateRequest{OneFamilyUrl(inputs, false), std::move(form)};
}

UpdateOutcome DynDns2Protocol::Read(const ReplyInputs& inputs) {
    UpdateOutcome outcome = ReadEnding(inputs);
    if (!std::holds_alternative<outcome::NextRequest>(outcome) &&
        !std::holds_alternative<outcome::AlreadyTold>(outcome) && ipv6Request_) {
        // The IPv4 request settled nothing: the IPv6 one is not sent, and its credentials go.
        WipeSecret(ipv6Request_->form.credentialLine);
        ipv6Request_.reset();
    }
    return outcome;
}

UpdateOutcome DynDns2Protocol::ReadEnding(const ReplyInputs& inputs) {
    switch (inputs.ending) {
    case HttpEnding::Success:
        return ReadBody(inputs);
    case HttpEnding::Failure:
        // The service's answer to a wrong login or password.
        if (inputs.reply.status == 401) {
            return outcome::Refused{"Invalid Password", "401", RefusedFor::Password};
        }
        // A forbidden host stays forbidden until the user acts: asking again would only look like abuse.
        if (inputs.reply.status == 403 && inputs.reply.failureDetail.empty()) {
            return outcome::Refused{"Failure: HTTP 403", "403"};
        }
        return ReadTransportEnding(inputs, StatusInLine::Named);
    case HttpEnding::AuthenticationNeeded:
        // The 401 that the failure before it has told of.
        return outcome::AlreadyTold{};
    case HttpEnding::ConnectionFailed:
    case HttpEnding::InvalidHost:
        break;
    }
    return ReadTransportEnding(inputs);
}

UpdateOutcome DynDns2Protocol::ReadBody(const ReplyInputs& inputs) {
    const DynDns2Reply reply = ReadDynDns2Reply(inputs.reply.body);
    switch (reply.outcome) {
    case DynDns2Outcome::Confirmed:
        break;
    case DynDns2Outcome::BadPassword:
        return outcome::Refused{"Invalid Password", reply.word, RefusedFor::Password};
    case DynDns2Outcome::BadHostName:
        return outcome::Refused{"Invalid Hostname", reply.word, RefusedFor::HostName};
    case DynDns2Outcome::Refused:
        return outcome::Refused{"Failure: " + reply.word, reply.word};
    case DynDns2Outcome::TryLater:
        return outcome::TryLater{"Failure: " + (reply.word.empty() ? std::string("Empty Reply") : reply.word),
                                 RetryRule::Answered, std::nullopt};
    }
    // Which request of the exchange this reply answers: the IPv4 one of a pair, or the IPv6 one.
    const bool pairedIpv4 = ipv6Request_.has_value();
    const bool secondOfPair = !pairedIpv4 && confirmed4_.has_value();
    const bool onlyIpv6 = !inputs.ipv4 || secondOfPair;
    const std::string sent4 = onlyIpv6 ? std::string() : std::string(inputs.address);
    const std::string_view sent6 = pairedIpv4 ? std::string_view() : inputs.address6;
    const std::optional<std::string> confirmed = Confirmed4(reply, sent4, sent6);
    if (!confirmed) {
        // The record may point anywhere but here: what the service said goes to the Debug page,
        // and the host is tried again as after any answer that settles nothing.
        std::string sent = sent4;
        if (!sent6.empty()) {
            sent += (sent.empty() ? "" : " and ") + std::string(sent6);
        }
        return outcome::TryLater{"Failure: " + reply.Said() +
                                     (sent.empty() ? " (no address sent)" : " (sent " + sent + ")"),
                                 RetryRule::Answered, std::nullopt};
    }
    if (pairedIpv4) {
        // The IPv4 record is set: the IPv6 request follows, and the exchange ends with its reply.
        confirmed4_ = *confirmed;
        UpdateRequest next = std::move(*ipv6Request_);
        ipv6Request_.reset();
        return outcome::NextRequest{std::move(next)};
    }
    if (secondOfPair) {
        const std::string four = *confirmed4_;
        confirmed4_.reset();
        return WithIpv6(outcome::Confirmed{"Host points to: " + four, four}, inputs);
    }
    // The address sent, not the current one, which a tick may have changed during the request.
    // A name that stands for every service of the account is no name that resolves to the address.
    return WithIpv6(outcome::Confirmed{"Host points to: " + *confirmed, *confirmed, !accountWide_}, inputs);
}

std::optional<std::string> DynDns2Protocol::Confirmed4(const DynDns2Reply& reply, std::string_view sent4,
                                                       std::string_view sent6) const {
    if (sent6.empty()) {
        return AddressConfirmed(reply, sent4);
    }
    // A reply to a request with an IPv6 address may name either address, or both with a comma
    // between them; each that it names must be the one sent.
    std::string_view named = reply.named;
    std::string confirmed4(sent4);
    const std::optional<IpAddress> asked6 = IpAddress::Parse(sent6);
    while (!named.empty()) {
        const std::string_view one = named.substr(0, named.find(','));
        named.remove_prefix(std::min(named.size(), one.size() + 1));
        const std::optional<IpAddress> address = IpAddress::Parse(one);
        if (!address) {
            return std::nullopt;
        }
        if (!address->IsIpv4()) {
            if (!asked6 || *address != *asked6) {
                return std::nullopt;
            }
            continue;
        }
        DynDns2Reply ipv4Part = reply;
        ipv4Part.named = std::string(one);
        const std::optional<std::string> four = AddressConfirmed(ipv4Part, sent4);
        if (!four) {
            return std::nullopt;
        }
        confirmed4 = *four;
    }
    return confirmed4;
}

} // namespace quorvik
