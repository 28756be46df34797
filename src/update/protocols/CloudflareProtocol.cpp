#include "update/protocols/CloudflareProtocol.h"

#include "address/IpAddress.h"
#include "platform/SecretText.h"
#include "update/UrlSecrets.h"

#include <optional>

namespace quorvik {

namespace {

// A cut shorter than this shows too little of a token to matter, and masking it would hide words.
constexpr std::size_t kLeastMaskedTail = 4;

// Longer than the text of any address, so that what is kept of a longer content never reads as one.
constexpr std::size_t kMaxContentShown = 46;

std::string Printable(std::string_view text) {
    std::string shown;
    for (const char c : text.substr(0, kMaxContentShown)) {
        shown += (c > 0x20 && c < 0x7F) ? c : '?';
    }
    return shown;
}

bool SameAddress(std::string_view a, std::string_view b) {
    const std::optional<IpAddress> left = IpAddress::Parse(a);
    const std::optional<IpAddress> right = IpAddress::Parse(b);
    return left && right && *left == *right;
}

} // namespace

std::vector<std::string> CloudflareZoneCandidates(std::string_view host) {
    if (host.ends_with('.')) {
        host.remove_suffix(1);
    }
    std::vector<std::string> candidates;
    std::size_t dot = host.find('.');
    if (dot == std::string_view::npos) {
        return candidates;
    }
    if (host.find('.', dot + 1) == std::string_view::npos) {
        candidates.emplace_back(host);
        return candidates;
    }
    for (; dot != std::string_view::npos; dot = host.find('.', dot + 1)) {
        const std::string_view parent = host.substr(dot + 1);
        if (parent.find('.') == std::string_view::npos) {
            break;
        }
        candidates.emplace_back(parent);
    }
    return candidates;
}

CloudflareProtocol::~CloudflareProtocol() {
    WipeSecret(token_);
}

UpdateRequest CloudflareProtocol::FirstRequest(const RequestInputs& inputs, platform::IDebugList& debugList) {
    WipeSecret(token_);
    host_ = inputs.host;
    base_ = std::string(inputs.serviceBase);
    token_ = inputs.password.value;
    zone_ = inputs.setup.zone;
    // Both families: the A record first, then the AAAA one; IPv6 alone: the AAAA record alone.
    address6_ = inputs.ipv4 ? std::string(inputs.address6) : std::string();
    confirmed4_.reset();
    if (const std::string problem = CloudflareTokenProblem(token_); !problem.empty()) {
        debugList.Append("   Cannot Use Token: " + problem + " (sent without it)");
    }
    if (base_.starts_with("http://") && clearText_.First(host_)) {
        debugList.Append("   Warning: Token sent without encryption (the server is http://)");
    }

    UpdateOutcome first = BeginRecord(inputs.ipv4 ? inputs.address : inputs.address6);
    return std::move(std::get<outcome::NextRequest>(first).request);
}

UpdateOutcome CloudflareProtocol::BeginRecord(std::string_view sent) {
    const std::optional<IpAddress> address = IpAddress::Parse(sent);
    // The record holds the address as the API writes it back: a mapped IPv4 address as a dotted quad.
    address_ = address ? address->Text() : std::string(sent);
    sent_ = sent;
    type_ = address && !address->IsIpv4() ? CloudflareRecordType::AAAA : CloudflareRecordType::A;
    zoneLookedUpAgain_ = false;
    recordLookedUpAgain_ = false;
    Known& known = Record();
    const std::string setupKey = base_ + "\n" + zone_ + "\n" + TypeName();
    if (known.setupKey != setupKey) {
        known = Known{setupKey, IsCloudflareId(zone_) ? zone_ : std::string(), {}};
        // The AAAA record lives in the zone that the A record's look-up found.
        const auto a = known_.find(host_);
        if (known.zoneId.empty() && type_ == CloudflareRecordType::AAAA && a != known_.end() &&
            a->second.setupKey == base_ + "\n" + zone_ + "\nA") {
            known.zoneId = a->second.zoneId;
        }
    }
    // Without an address the record is looked up alone, and nothing is changed.
    return !known.recordId.empty() && !address_.empty() ? AskChange()
           : !known.zoneId.empty()                      ? AskRecords()
                                                        : LookUpZone();
}

CloudflareProtocol::Known& CloudflareProtocol::Record() {
    // The A and the AAAA record of a host are kept apart, so that one family's update does not
    // send the other's look-ups again.
    return known_[host_ + (type_ == CloudflareRecordType::AAAA ? "\nAAAA" : "")];
}

UpdateOutcome CloudflareProtocol::NextFamily(UpdateOutcome outcome, const ReplyInputs& inputs) {
    auto* confirmed = std::get_if<outcome::Confirmed>(&outcome);
    if (!confirmed) {
        return outcome;
    }
    if (!address6_.empty()) {
        // The A record holds the address: the AAAA record follows in the same exchange.
        confirmed4_ = confirmed->address;
        const std::string address6 = std::move(address6_);
        address6_.clear();
        return BeginRecord(address6);
    }
    if (confirmed4_) {
        return WithIpv6(outcome::Confirmed{"Host points to: " + *confirmed4_, *confirmed4_}, inputs);
    }
    return inputs.ipv4 ? outcome : WithIpv6(std::move(*confirmed), inputs);
}

UpdateOutcome CloudflareProtocol::LookUpZone() {
    candidates_ = zone_.empty() ? CloudflareZoneCandidates(host_) : std::vector<std::string>{zone_};
    if (candidates_.empty()) {
        // A name without a parent that can be a zone: the API is asked for the name itself, and
        // says that it holds no zone of it.
        candidates_ = {host_};
    }
    return AskZone();
}

UpdateOutcome CloudflareProtocol::AskZone() {
    step_ = Step::Zones;
    CloudflareRequest request = CloudflareListZones(base_, candidates_.front(), token_);
    return outcome::NextRequest{UpdateRequest{std::move(request.url), std::move(request.form)}};
}

UpdateOutcome CloudflareProtocol::AskRecords() {
    step_ = Step::Records;
    CloudflareRequest request = CloudflareListRecords(base_, Record().zoneId, type_, host_, token_);
    return outcome::NextRequest{UpdateRequest{std::move(request.url), std::move(request.form)}};
}

UpdateOutcome CloudflareProtocol::AskChange() {
    step_ = Step::Change;
    const Known& known = Record();
    CloudflareRequest request = CloudflarePatchContent(base_, known.zoneId, known.recordId, address_, token_);
    return outcome::NextRequest{UpdateRequest{std::move(request.url), std::move(request.form)}};
}

UpdateOutcome CloudflareProtocol::Read(const ReplyInputs& inputs) {
    const HttpClientReply& reply = inputs.reply;
    // An HTTP error comes with the API's own answer in its body; anything else the client ended
    // itself, or the API was not reached.
    const bool answered =
        inputs.ending == HttpEnding::Success ||
        (inputs.ending == HttpEnding::Failure && reply.result == platform::HttpTransportResult::Replied &&
         reply.failureDetail.empty() && reply.status >= 400);
    if (inputs.ending == HttpEnding::AuthenticationNeeded) {
        // The 401 that the failure before it has told of.
        return outcome::AlreadyTold{};
    }
    if (!answered) {
        return Finish(ReadTransportEnding(inputs));
    }
    switch (step_) {
    case Step::Zones:
        return ReadZones(inputs);
    case Step::Records:
        return NextFamily(ReadRecords(inputs), inputs);
    case Step::Change:
        break;
    }
    return NextFamily(ReadChange(inputs), inputs);
}

UpdateOutcome CloudflareProtocol::ReadZones(const ReplyInputs& inputs) {
    const CloudflareZoneAnswer answer =
        ReadCloudflareZones(inputs.reply.status, inputs.reply.body, candidates_.front());
    switch (answer.lookup) {
    case CloudflareLookup::Found:
        Record().zoneId = answer.id;
        return AskRecords();
    case CloudflareLookup::None:
        candidates_.erase(candidates_.begin());
        if (!candidates_.empty()) {
            return AskZone();
        }
        // The API lists only the zones that the token may read: one without Zone:Read sees none.
        return Finish(outcome::Refused{"Invalid Hostname: No zone found (the token may lack the Zone:Read permission)",
                                       "nozone", RefusedFor::HostName});
    case CloudflareLookup::Several:
        return Finish(outcome::Refused{"Invalid Hostname: Several zones named " + candidates_.front(), "zones",
                                       RefusedFor::HostName});
    case CloudflareLookup::Unauthorized:
    case CloudflareLookup::Gone:
    case CloudflareLookup::Refused:
    case CloudflareLookup::TryLater:
        break;
    }
    return NotDone(inputs, answer.lookup == CloudflareLookup::Unauthorized,
                   answer.lookup == CloudflareLookup::Refused || answer.lookup == CloudflareLookup::Gone,
                   answer.reason);
}

UpdateOutcome CloudflareProtocol::ReadRecords(const ReplyInputs& inputs) {
    const CloudflareRecordAnswer answer = ReadCloudflareRecords(inputs.reply.status, inputs.reply.body, type_, host_);
    switch (answer.lookup) {
    case CloudflareLookup::Found:
        Record().recordId = answer.id;
        if (address_.empty()) {
            return Finish(outcome::TryLater{"Failure: No address to send", RetryRule::Answered, std::nullopt});
        }
        if (SameAddress(answer.content, address_)) {
            return Finish(outcome::Confirmed{"Host points to: " + sent_, sent_, !answer.proxied});
        }
        return AskChange();
    case CloudflareLookup::None:
        return Finish(outcome::Refused{"Invalid Hostname: No " + TypeName() + " record of that name", "norecord",
                                       RefusedFor::HostName});
    case CloudflareLookup::Several:
        // Which of them is this machine's cannot be told, and changing one would leave the others.
        return Finish(outcome::Refused{"Invalid Hostname: Several " + TypeName() + " records of that name", "records",
                                       RefusedFor::HostName});
    case CloudflareLookup::Gone:
        // The zone id kept for the run, or the one that zone= gives, names no zone any more.
        if (!IsCloudflareId(zone_) && !zoneLookedUpAgain_) {
            zoneLookedUpAgain_ = true;
            Record().zoneId.clear();
            return LookUpZone();
        }
        if (IsCloudflareId(zone_)) {
            return Finish(outcome::Refused{"Invalid Hostname: No zone of that id", "nozone", RefusedFor::HostName});
        }
        break;
    case CloudflareLookup::Unauthorized:
    case CloudflareLookup::Refused:
    case CloudflareLookup::TryLater:
        break;
    }
    return NotDone(inputs, answer.lookup == CloudflareLookup::Unauthorized, answer.lookup == CloudflareLookup::Refused,
                   answer.reason);
}

UpdateOutcome CloudflareProtocol::ReadChange(const ReplyInputs& inputs) {
    const CloudflareChangeAnswer answer = ReadCloudflareChange(inputs.reply.status, inputs.reply.body);
    switch (answer.change) {
    case CloudflareChange::Confirmed:
        if (!SameAddress(answer.content, address_)) {
            return Finish(outcome::TryLater{"Failure: The record holds " + Printable(Masked(answer.content)) +
                                                " (sent " + sent_ + ")",
                                            RetryRule::Answered, std::nullopt});
        }
        // A proxied record's name resolves to the provider's own addresses.
        return Finish(outcome::Confirmed{"Host points to: " + sent_, sent_, !answer.proxied});
    case CloudflareChange::Gone:
        // The record kept for the run was deleted, or its zone: both are found again, once.
        if (!recordLookedUpAgain_) {
            recordLookedUpAgain_ = true;
            Record().recordId.clear();
            return AskRecords();
        }
        break;
    case CloudflareChange::Unauthorized:
    case CloudflareChange::Refused:
    case CloudflareChange::TryLater:
        break;
    }
    return NotDone(inputs, answer.change == CloudflareChange::Unauthorized, answer.change == CloudflareChange::Refused,
                   answer.reason);
}

UpdateOutcome CloudflareProtocol::NotDone(const ReplyInputs& inputs, bool unauthorized, bool refused,
                                          const std::string& reason) {
    if (unauthorized) {
        return Finish(outcome::Refused{"Invalid Password", "token", RefusedFor::Password});
    }
    const std::string line = "Failure: " + Masked(reason);
    if (refused) {
        return Finish(outcome::Refused{line, "refused"});
    }
    // Rate-limited or failing: the shared reading gives the retry rule and a wait the API asked for.
    outcome::TryLater later{line, RetryRule::Answered, std::nullopt};
    if (inputs.ending == HttpEnding::Failure) {
        UpdateOutcome shared = ReadTransportEnding(inputs);
        if (auto* told = std::get_if<outcome::TryLater>(&shared)) {
            later.rule = told->rule;
            later.askedWait = told->askedWait;
        }
    }
    return Finish(std::move(later));
}

UpdateOutcome CloudflareProtocol::Finish(UpdateOutcome outcome) {
    // A confirmed A record with the AAAA one still to change keeps the token for its requests.
    if (address6_.empty() || !std::holds_alternative<outcome::Confirmed>(outcome)) {
        WipeSecret(token_);
        address6_.clear();
    }
    return outcome;
}

std::string CloudflareProtocol::Masked(std::string reason) const {
    if (token_.empty()) {
        return reason;
    }
    reason = MaskSecretInUrl(reason, token_);
    for (std::size_t tail = std::min(reason.size(), token_.size()); tail >= kLeastMaskedTail; --tail) {
        if (reason.ends_with(std::string_view(token_).substr(0, tail))) {
            reason.replace(reason.size() - tail, tail, kSecretMask);
            break;
        }
    }
    return reason;
}

std::string CloudflareProtocol::TypeName() const {
    return type_ == CloudflareRecordType::AAAA ? "AAAA" : "A";
}

} // namespace quorvik
