#include "update/UpdateExchange.h"

#include "address/IpAddress.h"
#include "platform/AsciiText.h"
#include "platform/SecretText.h"

#include "settings/SettingsError.h"
#include "settings/SettingsKeys.h"
#include "update/HostRefresh.h"
#include "update/HostSetup.h"

namespace quorvik {

namespace {

// "90 seconds", "1 minute", "4 hours": the wait as exactly as it runs.
std::string WaitText(std::chrono::milliseconds wait) {
    const auto count = std::chrono::duration_cast<std::chrono::seconds>(wait).count();
    const auto words = [](long long n, const char* unit) {
        return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
    };
    if (count % 3600 == 0) {
        return words(count / 3600, "hour");
    }
    if (count % 60 == 0) {
        return words(count / 60, "minute");
    }
    return words(count, "second");
}

// What a host of `protocol` is sent of `address`: the address as it stands when it is public, and
// the empty address, whose requests go without one already; otherwise what the protocol does
// without a public address.
NonPublicAddress PlanAddress(const UpdateProtocol& protocol, const HostSetup& setup, std::string_view address) {
    if (address.empty()) {
        return NonPublicAddress::Sent;
    }
    const std::optional<IpAddress> parsed = IpAddress::Parse(address);
    return parsed && parsed->IsPublic() ? NonPublicAddress::Sent : protocol.WithoutPublicAddress(setup);
}

// The ending of a refusal that came before any request.
ExchangeEnding RefusalEnding(RefusedFor what) {
    ExchangeEnding ending;
    ending.kind = ExchangeEnding::Kind::Refused;
    ending.refusedFor = what;
    return ending;
}

std::string NotPublic(std::string_view address) {
    return std::string(address) + " is not public, and the provider must be given a public address";
}

} // namespace

std::string OutcomeLine(std::string_view outcome) {
    // Indented under the attempt's "Updating Host:" line.
    return "   " + std::string(outcome);
}

UpdateExchange::UpdateExchange(SettingsFile& settings, PasswordStore& passwords, const std::string& currentAddress,
                               platform::IDebugList& debugList, UpdateState& state, HostListed isListed,
                               THttpClient& http, std::string serviceBase, const platform::ISteadyClock* steadyClock,
                               const platform::IUtcClock* utcClock, ProtocolTable protocols)
    : settings_(settings), passwords_(passwords), currentAddress_(currentAddress), debugList_(debugList), state_(state),
      isListed_(std::move(isListed)), http_(http), serviceBase_(std::move(serviceBase)),
      utcClock_(utcClock ? *utcClock : systemUtcClock_), retries_(steadyClock ? *steadyClock : systemSteadyClock_),
      protocols_(std::move(protocols)), protocol_(&protocols_.For("")) {}

ServiceAddress UpdateExchange::ConfiguredService() {
    const std::string configured = settings_.ReadString(keys::kConfigSection, keys::kService, "");
    if (configured.empty()) {
        return ServiceAddress{serviceBase_, {}};
    }
    return ReadServiceAddress(configured, "");
}

bool UpdateExchange::ServiceIsPlaceholder() {
    const std::string configured = settings_.ReadString(keys::kConfigSection, keys::kService, "");
    return serviceBase_ == PlaceholderServiceBase &&
           (configured.empty() || !ReadServiceAddress(configured, "").Usable());
}

bool UpdateExchange::HasProvider(const std::string& host) {
    return protocols_.NamesProvider(settings_.ReadString(host, keys::kProtocol, ""));
}

TryRule UpdateExchange::TryRuleOf(const std::string& host) {
    return protocols_.For(settings_.ReadString(host, keys::kProtocol, "")).Rule();
}

bool UpdateExchange::HasOwnService(const std::string& host) {
    const HostSetup setup = HostSetup::Read(settings_, host);
    return protocols_.For(setup.protocol).ServiceOf(setup).has_value();
}

HostFamilies UpdateExchange::FamiliesOf(const std::string& host, bool tell) {
    return FamiliesFor(host, HostSetup::Read(settings_, host), tell);
}

HostFamilies UpdateExchange::FamiliesFor(const std::string& host, const HostSetup& setup, bool tell) {
    const Ipv6Support support = protocols_.For(setup.protocol).Ipv6Of(setup);
    if (support == Ipv6Support::Ignored) {
        return HostFamilies{};
    }
    const std::optional<Ipv6Use> use = ReadIpv6Use(setup.ipv6);
    std::string problem;
    HostFamilies families;
    if (!use) {
        problem = "ipv6= is yes, only or no; IPv4 alone";
    } else if (*use != Ipv6Use::No && support != Ipv6Support::Carried) {
        problem = support == Ipv6Support::None ? "its protocol sends no IPv6 address"
                                               : "its IPv6 record is updated with password6=, which is not set";
        problem += *use == Ipv6Use::Only ? "; not updated" : "; IPv4 alone";
        families.ipv4 = *use == Ipv6Use::Yes;
    } else if (use) {
        families = HostFamilies{*use != Ipv6Use::Only, *use != Ipv6Use::No};
    }
    if (!tell) {
        return families;
    }
    std::string& said = ipv6Said_[ascii::ToLower(host)];
    if (problem.empty()) {
        said.clear();
    } else if (said != setup.ipv6) {
        said = setup.ipv6;
        debugList_.Append("Cannot Use IPv6: \"" + host + "\" (" + problem + ")");
    }
    return families;
}

bool UpdateExchange::WaitsForPublicAddress(const std::string& host, const std::string& address) {
    const HostSetup setup = HostSetup::Read(settings_, host);
    if (PlanAddress(protocols_.For(setup.protocol), setup, address) != NonPublicAddress::Waits) {
        return false;
    }
    // Said again for the next address that cannot be sent, not at every walk that passes the host.
    std::string& said = waitSaid_[ascii::ToLower(host)];
    if (said != address) {
        said = address;
        debugList_.Append("Waiting To Update Host: \"" + host + "\" (" + NotPublic(address) +
                          "; set checkip= to find it)");
    }
    return true;
}

std::optional<std::chrono::seconds> UpdateExchange::RefreshDueAt(const std::string& host) {
    const std::string value = settings_.ReadString(host, keys::kRefresh, "");
    if (value.empty()) {
        return std::nullopt;
    }
    const std::optional<std::chrono::days> days = ReadRefreshDays(value);
    const bool taken = TryRuleOf(host) == TryRule::UntilSettled;
    if (!days || !taken) {
        std::string& said = refreshSaid_[ascii::ToLower(host)];
        if (said != value) {
            said = value;
            debugList_.Append(
                "Cannot Use Refresh: \"" + host + "\" (" +
                (taken ? "refresh= is not a whole number of days from 1 to " + std::to_string(kMostRefreshDays)
                       : std::string("the built-in service takes no refresh")) +
                "; no refresh)");
        }
        return std::nullopt;
    }
    refreshSaid_.erase(ascii::ToLower(host));
    // A held host waits for its setup to change, and a failed one for its wait to end.
    if (IsHeld(settings_, host) || retries_.Waiting(host)) {
        return std::nullopt;
    }
    const std::optional<std::chrono::seconds> confirmed =
        ReadConfirmedAt(settings_.ReadString(host, keys::kLastConfirmed, ""));
    // Without a confirmation on record, nobody knows how long the host has been idle.
    return confirmed ? *confirmed + std::chrono::duration_cast<std::chrono::seconds>(*days)
                     : std::chrono::seconds::min();
}

void UpdateExchange::SendUpdate() {
    // Every way out that does not leave a request under way ends the in-flight state: a state left
    // set would stop every later update for the rest of the run.
    const std::string host = state_.UpdatingHost;
    if (host.empty()) {
        state_.End();
        return;
    }
    try {
        const HostSetup setup = HostSetup::Read(settings_, host);
        protocol_ = &protocols_.For(setup.protocol);
        families_ = FamiliesFor(host, setup);
        verify_ = setup.verify;
        triedFor_ = families_.ipv4 ? currentAddress_ : std::string();
        triedFor6_ = families_.ipv6 ? *currentAddress6_ : std::string();
        // Only a global IPv6 address is ever sent: one of the local network would be published.
        const std::optional<IpAddress> parsed6 = IpAddress::Parse(triedFor6_);
        address6_ = parsed6 && !parsed6->IsIpv4() && parsed6->IsPublic() ? triedFor6_ : std::string();
        retryKey_ = families_.ipv6 ? triedFor_ + " " + triedFor6_ : triedFor_;
        if (!families_.Any()) {
            EndUnsent(protocol_->Ipv6Of(setup) == Ipv6Support::None ? "Not Updated: its protocol sends no IPv6 address"
                                                                    : "Not Updated: password6= is not set",
                      ExchangeEnding::NotSent::NoIpv6);
            return;
        }
        if (!families_.ipv4 && address6_.empty()) {
            EndUnsent("Waiting For An IPv6 Address: " +
                          (triedFor6_.empty() ? std::string("none is known") : triedFor6_ + " is not global"),
                      ExchangeEnding::NotSent::NoIpv6Address);
            return;
        }
        const NonPublicAddress plan =
            families_.ipv4 ? PlanAddress(*protocol_, setup, triedFor_) : NonPublicAddress::Sent;
        if (plan == NonPublicAddress::Waits) {
            // Nothing is tried: the walk passes the host by until the address changes.
            EndUnsent("Waiting For A Public Address: " + NotPublic(triedFor_) + " (set checkip= to find it)",
                      ExchangeEnding::NotSent::NoPublicAddress);
            return;
        }
        address_ = plan == NonPublicAddress::LeftOut ? std::string() : triedFor_;
        if (UntilSettled()) {
            // Whatever ends this attempt, the host now waits before it is tried again for this address.
            retries_.Started(host, retryKey_);
        }
        const std::optional<ServiceAddress> ownService = protocol_->ServiceOf(setup);
        const ServiceAddress service = ownService ? *ownService : ConfiguredService();
        if (!service.Usable()) {
            const std::string outcome = (ownService ? "Cannot Use Server: " : "Cannot Use Service: ") + service.problem;
            // A host's own server, once refused, waits for its section to change.
            if (UntilSettled() && ownService) {
                Refused(outcome, "server", RefusalEnding(RefusedFor::Server));
            } else {
                EndUnsent(outcome, ExchangeEnding::NotSent::ServiceUnusable);
            }
            return;
        }
        if (const std::optional<outcome::Refused> refused = protocol_->CheckSetup(host, setup)) {
            Refused(refused->line, refused->word, RefusalEnding(refused->what));
            return;
        }
        auto password = passwords_.Read(host, keys::kNotYetKnown);
        const WipeOnExit wipePassword(password.value);
        auto password6 = families_.ipv6 ? passwords_.ReadKey(host, keys::kPassword6, "") : PasswordStore::Result{};
        const WipeOnExit wipePassword6(password6.value);
        if (!password.Usable() || !password6.Usable()) {
            // Sending anything in place of the password would tell the service a wrong one.
            EndUnsent("Password Unreadable", ExchangeEnding::NotSent::PasswordUnreadable);
            return;
        }
        if (plan == NonPublicAddress::LeftOut && leftOutNoted_.First(host)) {
            debugList_.Append("   Address Left Out: " + triedFor_ +
                              " is not public, so the provider takes the address the request comes from;"
                              " without checkip= a change of the public address goes unseen");
        }
        TellIpv6Sent();
        Send(protocol_->FirstRequest(RequestInputs{host, setup, service.base, address_, currentAddress_, password,
                                                   address6_, families_.ipv4, password6.value},
                                     debugList_));
    } catch (...) {
        state_.End();
        throw;
    }
}

void UpdateExchange::TellIpv6Sent() {
    if (!families_.ipv6) {
        return;
    }
    if (!address6_.empty()) {
        debugList_.Append(OutcomeLine("Sending IPv6: " + address6_));
        return;
    }
    debugList_.Append(OutcomeLine(
        "IPv6 Left Out: " + (triedFor6_.empty() ? std::string("none is known") : triedFor6_ + " is not global") +
        ", so the provider keeps the record it has"));
}

void UpdateExchange::Send(UpdateRequest request) {
    const WipeOnExit wipeUrl(request.url);
    http_.Get(request.url, std::move(request.form));
}

void UpdateExchange::HTTPSuccess(const HttpClientReply& reply) {
    Ended(HttpEnding::Success, reply);
}

void UpdateExchange::HTTPFailure(const HttpClientReply& reply) {
    Ended(HttpEnding::Failure, reply);
}

void UpdateExchange::HTTPAuthenticationNeeded(const HttpClientReply& reply) {
    Ended(HttpEnding::AuthenticationNeeded, reply);
}

void UpdateExchange::HTTPConnectionFailed(const HttpClientReply& reply) {
    Ended(HttpEnding::ConnectionFailed, reply);
}

void UpdateExchange::HTTPInvalidHost(const HttpClientReply& reply) {
    Ended(HttpEnding::InvalidHost, reply);
}

void UpdateExchange::Ended(HttpEnding ending, const HttpClientReply& reply) {
    reading_ = ending;
    readingReply_ = &reply;
    Apply(protocol_->Read(ReplyInputs{ending, reply, address_, currentAddress_, utcClock_, address6_, families_.ipv4}));
    reading_.reset();
    readingReply_ = nullptr;
}

ExchangeEnding UpdateExchange::FromReply(ExchangeEnding::Kind kind) const {
    ExchangeEnding ending;
    ending.kind = kind;
    ending.http = reading_;
    if (readingReply_) {
        ending.reply = *readingReply_;
    }
    return ending;
}

void UpdateExchange::Apply(UpdateOutcome outcome) {
    std::visit([this](auto&& told) { Apply(std::move(told)); }, std::move(outcome));
}

void UpdateExchange::Apply(outcome::Confirmed confirmed) {
    const std::string host = state_.UpdatingHost;
    debugList_.Append(OutcomeLine(confirmed.line));
    if (!UntilSettled()) {
        StorePointsTo(host, confirmed.address);
    } else {
        Confirmed(host, confirmed);
        if (confirmed.ipv4 && confirmed.address != triedFor_) {
            // No address was sent: the host now points to one that the current address (empty, or
            // not public) never equals, and rests until the address changes.
            retries_.Rest(host, retryKey_);
        }
    }
    state_.End();
    if (OnEnded) {
        ExchangeEnding ending = FromReply(ExchangeEnding::Kind::Confirmed);
        ending.host = host;
        ending.line = confirmed.line;
        ending.address = confirmed.address;
        ending.address6 = confirmed.address6;
        ending.ipv4 = confirmed.ipv4;
        OnEnded(ending);
    }
    // Once the exchange is over: the check may start another update at once.
    // The name servers are asked for the A record, or the AAAA one of a host updated for IPv6 alone.
    const std::string published = confirmed.ipv4 ? confirmed.address : confirmed.address6.value_or("");
    const bool publishable = verify_ && confirmed.nameServersAnswerIt && !published.empty();
    if (publishable && OnPublishable && !host.empty() && isListed_(host)) {
        OnPublishable(host, published);
    }
}

void UpdateExchange::Apply(outcome::Refused refused) {
    ExchangeEnding ending = FromReply(ExchangeEnding::Kind::Refused);
    ending.refusedFor = refused.what;
    if (!UntilSettled()) {
        EndWith(refused.line, std::move(ending));
        return;
    }
    Refused(refused.line, refused.word, std::move(ending));
}

void UpdateExchange::Apply(outcome::TryLater tryLater) {
    const std::string host = state_.UpdatingHost;
    EndWith(tryLater.line, FromReply(ExchangeEnding::Kind::TryLater));
    if (UntilSettled()) {
        WaitToTryAgain(host, tryLater);
    }
}

void UpdateExchange::Apply(outcome::NextRequest next) {
    // The exchange goes on: its state ends with the outcome of the last request.
    Send(std::move(next.request));
}

void UpdateExchange::Apply(outcome::AlreadyTold) {}

void UpdateExchange::WaitToTryAgain(const std::string& host, const outcome::TryLater& tryLater) {
    if (!tryLater.askedWait) {
        retries_.Failed(host, tryLater.rule);
        return;
    }
    const std::chrono::milliseconds wait = retries_.AskedToWait(host, *tryLater.askedWait);
    debugList_.Append(OutcomeLine("Service Asked To Wait: next try in " + WaitText(wait)));
}

void UpdateExchange::EndWith(const std::string& outcome, ExchangeEnding ending) {
    ending.host = state_.UpdatingHost;
    debugList_.Append(OutcomeLine(outcome));
    state_.End();
    if (OnEnded) {
        ending.line = outcome;
        OnEnded(ending);
    }
}

void UpdateExchange::EndUnsent(const std::string& outcome, ExchangeEnding::NotSent why) {
    ExchangeEnding ending;
    ending.notSent = why;
    EndWith(outcome, std::move(ending));
}

void UpdateExchange::Refused(const std::string& outcome, std::string_view word, ExchangeEnding ending) {
    const std::string host = state_.UpdatingHost;
    EndWith(outcome, std::move(ending));
    if (host.empty() || !isListed_(host)) {
        return;
    }
    try {
        Hold(settings_, host, word);
        // Held now: the wait that the attempt started no longer counts.
        retries_.Forget(host);
    } catch (const SettingsError& error) {
        // Unheld, the host keeps the attempt's wait, so that it is not sent again at the next tick.
        debugList_.Append(OutcomeLine(CannotSaveSettingsLine(error)));
    }
}

void UpdateExchange::Confirmed(const std::string& host, const outcome::Confirmed& confirmed) {
    retries_.Forget(host);
    if (confirmed.ipv4) {
        StorePointsTo(host, confirmed.address);
    }
    if (confirmed.address6) {
        Store(host, keys::kPointsTo6, *confirmed.address6);
    }
    if (host.empty() || !isListed_(host)) {
        return;
    }
    try {
        Release(settings_, host);
        // Only where the host asks for a refresh, so that no other host's section changes.
        if (ReadRefreshDays(settings_.ReadString(host, keys::kRefresh, ""))) {
            settings_.WriteString(host, keys::kLastConfirmed, FormatConfirmedAt(utcClock_.SinceEpoch()));
        }
    } catch (const SettingsError& error) {
        debugList_.Append(OutcomeLine(CannotSaveSettingsLine(error)));
    }
}

void UpdateExchange::StorePointsTo(const std::string& host, const std::string& address) {
    Store(host, keys::kPointsTo, address);
}

void UpdateExchange::Store(const std::string& host, std::string_view key, const std::string& address) {
    // A host deleted while its request was under way must not come back as a section of its own.
    if (host.empty() || !isListed_(host)) {
        return;
    }
    try {
        settings_.WriteString(host, key, address);
    } catch (const SettingsError& error) {
        debugList_.Append(OutcomeLine(CannotSaveSettingsLine(error)));
    }
}

void RouteClientEvents(THttpClient& http, UpdateExchange* exchange) {
    if (!exchange) {
        http.OnSuccess = nullptr;
        http.OnFailure = nullptr;
        http.OnAuthenticationNeeded = nullptr;
        http.OnConnectionFailed = nullptr;
        http.OnInvalidHost = nullptr;
        return;
    }
    RouteClientEvents(http, [exchange] { return exchange; });
}

void RouteClientEvents(THttpClient& http, std::function<UpdateExchange*()> recipient) {
    using Handler = void (UpdateExchange::*)(const HttpClientReply&);
    const auto to = [&recipient](Handler handler) {
        return [recipient, handler](const HttpClientReply& reply) {
            if (UpdateExchange* exchange = recipient()) {
                (exchange->*handler)(reply);
            }
        };
    };
    http.OnSuccess = to(&UpdateExchange::HTTPSuccess);
    http.OnFailure = to(&UpdateExchange::HTTPFailure);
    http.OnAuthenticationNeeded = to(&UpdateExchange::HTTPAuthenticationNeeded);
    http.OnConnectionFailed = to(&UpdateExchange::HTTPConnectionFailed);
    http.OnInvalidHost = to(&UpdateExchange::HTTPInvalidHost);
}

} // namespace quorvik
