#include "update/UpdateExchange.h"

#include "platform/SecretText.h"

#include "settings/SettingsError.h"
#include "settings/SettingsKeys.h"
#include "update/HostSetup.h"
#include "update/ReplyCode.h"
#include "update/RetryAfter.h"
#include "update/UpdateUrl.h"

namespace quorvik {

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    return text.starts_with(prefix);
}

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

} // namespace

std::string OutcomeLine(std::string_view outcome) {
    // Indented under the attempt's "Updating Host:" line.
    return "   " + std::string(outcome);
}

UpdateExchange::UpdateExchange(SettingsFile& settings, PasswordStore& passwords,
                               const platform::ITextField& currentAddress, platform::IDebugList& debugList,
                               UpdateState& state, HostListed isListed, THttpClient& http, std::string serviceBase,
                               const platform::ISteadyClock* steadyClock, const platform::IUtcClock* utcClock)
    : settings_(settings), passwords_(passwords), currentAddress_(currentAddress), debugList_(debugList), state_(state),
      isListed_(std::move(isListed)), http_(http), serviceBase_(std::move(serviceBase)),
      utcClock_(utcClock ? *utcClock : systemUtcClock_), retries_(steadyClock ? *steadyClock : systemSteadyClock_) {}

ServiceAddress UpdateExchange::ConfiguredService() {
    const std::string configured = settings_.ReadString(keys::kConfigSection, keys::kService, "");
    if (configured.empty()) {
        return ServiceAddress{serviceBase_, {}};
    }
    return ReadServiceAddress(configured, "");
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
        dyndns2_ = setup.dyndns2;
        if (dyndns2_) {
            // Whatever ends this attempt, the host now waits before it is tried again for this address.
            sent_ = currentAddress_.Text();
            retries_.Started(host, sent_);
        }
        const ServiceAddress service =
            setup.server.empty() ? ConfiguredService() : ReadServiceAddress(setup.server, "https");
        if (!service.Usable()) {
            const std::string outcome =
                (setup.server.empty() ? "Cannot Use Service: " : "Cannot Use Server: ") + service.problem;
            // A dyndns2 host's own server, once refused, waits for its section to change.
            if (dyndns2_ && !setup.server.empty()) {
                Refused(outcome, "server");
            } else {
                EndWith(outcome);
            }
            return;
        }
        if (std::string problem = dyndns2_ ? LoginProblem(setup.LoginFor(host)) : ""; !problem.empty()) {
            Refused("Cannot Use Login: " + problem + (setup.login.empty() ? " (the host name stands for it)" : ""),
                    "login");
            return;
        }
        auto password = passwords_.Read(host, keys::kNotYetKnown);
        const WipeOnExit wipePassword(password.value);
        if (!password.Usable()) {
            // Sending anything in place of the password would tell the service a wrong one.
            EndWith("Password Unreadable");
            return;
        }
        if (dyndns2_) {
            SendDynDns2(host, service.base, setup, password);
            return;
        }
        std::string url = BuildUpdateUrl(service.base, host, password.value, currentAddress_.Text());
        const WipeOnExit wipeUrl(url);
        http_.Get(url);
    } catch (...) {
        state_.End();
        throw;
    }
}

void UpdateExchange::SendDynDns2(const std::string& host, const std::string& base, const HostSetup& setup,
                                 const PasswordStore::Result& password) {
    credentialNotes_.BeforeSending(host, base, setup, password, debugList_);
    HttpRequestForm form = HttpRequestForm::NamingQuorvik();
    form.credentialLine = "Authorization: " + BasicCredentials(setup.LoginFor(host), password.value);
    http_.Get(BuildDynDns2Url(base, host, sent_), std::move(form));
}

void UpdateExchange::HTTPSuccess() {
    if (dyndns2_) {
        DynDns2Replied();
        return;
    }
    // The address that the reply confirms is the one shown now, which a tick may have changed
    // while the request was under way.
    const std::string address = currentAddress_.Text();
    std::string outcome = ExtractReplyCode(http_.Body());
    if (StartsWith(outcome, "1002")) {
        outcome = "Invalid Password";
    }
    if (StartsWith(outcome, "1014")) {
        outcome = "Invalid Hostname";
    }
    if (StartsWith(outcome, "1015")) {
        outcome = "Host points to: " + address;
    }
    debugList_.Append(OutcomeLine(outcome));
    if (StartsWith(outcome, "Host")) {
        StorePointsTo(state_.UpdatingHost, address);
    }
    state_.End();
}

void UpdateExchange::DynDns2Replied() {
    const DynDns2Reply reply = ReadDynDns2Reply(http_.Body());
    switch (reply.outcome) {
    case DynDns2Outcome::Confirmed:
        DynDns2Confirmed(reply);
        return;
    case DynDns2Outcome::BadPassword:
        Refused("Invalid Password", reply.word);
        return;
    case DynDns2Outcome::BadHostName:
        Refused("Invalid Hostname", reply.word);
        return;
    case DynDns2Outcome::Refused:
        Refused("Failure: " + reply.word, reply.word);
        return;
    case DynDns2Outcome::TryLater:
        break;
    }
    EndWith("Failure: " + (reply.word.empty() ? std::string("Empty Reply") : reply.word), RetryRule::Answered);
}

void UpdateExchange::DynDns2Confirmed(const DynDns2Reply& reply) {
    const std::string host = state_.UpdatingHost;
    const std::optional<std::string> confirmed = AddressConfirmed(reply, sent_);
    if (!confirmed) {
        // The record may point anywhere but here: what the service said goes to the Debug page,
        // and the host is tried again as after any answer that settles nothing.
        EndWith("Failure: " + reply.Said() + (sent_.empty() ? " (no address sent)" : " (sent " + sent_ + ")"),
                RetryRule::Answered);
        return;
    }
    // The address sent, not the one shown now, which a tick may have changed during the request.
    debugList_.Append(OutcomeLine("Host points to: " + *confirmed));
    Confirmed(host, *confirmed);
    if (*confirmed != sent_) {
        // No address was sent: the host now points to one that the current (empty) address never
        // equals, and rests until the address changes.
        retries_.Rest(host, sent_);
    }
    state_.End();
}

void UpdateExchange::HTTPFailure() {
    // The service's answer to a wrong login or password.
    if (dyndns2_ && http_.Status() == 401) {
        Refused("Invalid Password", "401");
        return;
    }
    const std::string host = state_.UpdatingHost;
    const std::string& detail = http_.FailureDetail();
    EndWith(detail.empty() ? std::string("Failure") : "Failure: " + detail);
    if (!dyndns2_) {
        return;
    }
    // A reply that came (an HTTP error, a redirect that was not followed) is the service's answer;
    // a reset or a time-out while it was awaited is a service that could not be reached.
    if (http_.Result() == platform::HttpTransportResult::Replied) {
        WaitAfterHttpError(host);
    } else {
        retries_.Failed(host, RetryRule::Unreached);
    }
}

void UpdateExchange::WaitAfterHttpError(const std::string& host) {
    const int status = http_.Status();
    const std::optional<std::chrono::seconds> asked =
        status == 429 || status == 503 ? RetryAfterWait(http_.RetryAfter(), http_.Date(), utcClock_.SinceEpoch())
                                       : std::nullopt;
    if (!asked) {
        retries_.Failed(host, RetryRule::Answered);
        return;
    }
    const std::chrono::milliseconds wait = retries_.AskedToWait(host, *asked);
    debugList_.Append(OutcomeLine("Service Asked To Wait: next try in " + WaitText(wait)));
}

void UpdateExchange::HTTPAuthenticationNeeded() {
    // A dyndns2 exchange has told of its 401 already.
    if (dyndns2_) {
        return;
    }
    EndWith("Authorization Needed");
}

void UpdateExchange::HTTPConnectionFailed() {
    // A refused certificate stays refused until the service mends it: it is not asked every minute.
    EndWith("Connection Failed", http_.Result() == platform::HttpTransportResult::CertificateRefused
                                     ? RetryRule::Answered
                                     : RetryRule::Unreached);
}

void UpdateExchange::HTTPInvalidHost() {
    EndWith("Invalid Host", RetryRule::Unreached);
}

void UpdateExchange::EndWith(const std::string& outcome) {
    debugList_.Append(OutcomeLine(outcome));
    state_.End();
}

void UpdateExchange::EndWith(const std::string& outcome, RetryRule rule) {
    const std::string host = state_.UpdatingHost;
    EndWith(outcome);
    if (dyndns2_) {
        retries_.Failed(host, rule);
    }
}

void UpdateExchange::Refused(const std::string& outcome, std::string_view word) {
    const std::string host = state_.UpdatingHost;
    EndWith(outcome);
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

void UpdateExchange::Confirmed(const std::string& host, const std::string& address) {
    retries_.Forget(host);
    StorePointsTo(host, address);
    if (host.empty() || !isListed_(host)) {
        return;
    }
    try {
        Release(settings_, host);
    } catch (const SettingsError& error) {
        debugList_.Append(OutcomeLine(CannotSaveSettingsLine(error)));
    }
}

void UpdateExchange::StorePointsTo(const std::string& host, const std::string& address) {
    // A host deleted while its request was under way must not come back as a section of its own.
    if (host.empty() || !isListed_(host)) {
        return;
    }
    try {
        settings_.WriteString(host, keys::kPointsTo, address);
    } catch (const SettingsError& error) {
        debugList_.Append(OutcomeLine(CannotSaveSettingsLine(error)));
    }
}

} // namespace quorvik
