#include "update/UpdateExchange.h"

#include "platform/SecretText.h"

#include "settings/SettingsError.h"
#include "settings/SettingsKeys.h"
#include "update/ReplyCode.h"
#include "update/UpdateUrl.h"

namespace quorvik {

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    return text.starts_with(prefix);
}

} // namespace

std::string OutcomeLine(std::string_view outcome) {
    // Indented under the attempt's "Updating Host:" line.
    return "   " + std::string(outcome);
}

UpdateExchange::UpdateExchange(SettingsFile& settings, PasswordStore& passwords,
                               const platform::ITextField& currentAddress, platform::IDebugList& debugList,
                               UpdateState& state, HostListed isListed, THttpClient& http, std::string serviceBase)
    : settings_(settings), passwords_(passwords), currentAddress_(currentAddress), debugList_(debugList), state_(state),
      isListed_(std::move(isListed)), http_(http), serviceBase_(std::move(serviceBase)) {}

void UpdateExchange::SendUpdate() {
    // Every way out that does not leave a request under way ends the in-flight state: a state left
    // set would stop every later update for the rest of the run.
    const std::string host = state_.UpdatingHost;
    if (host.empty()) {
        state_.End();
        return;
    }
    try {
        auto password = passwords_.Read(host, keys::kNotYetKnown);
        const WipeOnExit wipePassword(password.value);
        if (!password.Usable()) {
            // Sending anything in place of the password would tell the service a wrong one.
            EndWith("Password Unreadable");
            return;
        }
        std::string url = BuildUpdateUrl(serviceBase_, host, password.value, currentAddress_.Text());
        const WipeOnExit wipeUrl(url);
        http_.Get(url);
    } catch (...) {
        state_.End();
        throw;
    }
}

void UpdateExchange::HTTPSuccess() {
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

void UpdateExchange::HTTPFailure() {
    EndWith("Failure");
}

void UpdateExchange::HTTPAuthenticationNeeded() {
    EndWith("Authorization Needed");
}

void UpdateExchange::HTTPConnectionFailed() {
    EndWith("Connection Failed");
}

void UpdateExchange::HTTPInvalidHost() {
    EndWith("Invalid Host");
}

void UpdateExchange::EndWith(const std::string& outcome) {
    debugList_.Append(OutcomeLine(outcome));
    state_.End();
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
