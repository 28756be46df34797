#include "app/TfrmQuorvik.h"

#include "address/CurrentAddress.h"
#include "address/LocalHostAddress.h"
#include "settings/LastUpdateFormat.h"
#include "settings/SettingsKeys.h"
#include "tray/Icon.h"
#include "update/HostSetup.h"
#include "update/UpdateProtocol.h"

namespace quorvik {

namespace {
constexpr const char* kNoAddress = "127.0.0.1";
} // namespace

std::string TfrmQuorvik::GetCurrentAddress() {
    return SelectCurrentAddress(ConnectionType, *OvInternetDetect1, [this] {
        // Behind a router the machine's own name gives the local network's address; a check-IP
        // service, where one is set up, gives the public one.
        return checkIpUrl_.empty() ? GetLocalHostAddress(services_.hostAddresses) : PublicAddress->Address();
    });
}

void TfrmQuorvik::AskPublicAddress() {
    checkIpUrl_.clear();
    if (ConnectionType != keys::kCableDsl || !SettingsFile) {
        return;
    }
    checkIpUrl_ = SettingsFile->ReadString(keys::kConfigSection, keys::kCheckIp, "");
    if (!checkIpUrl_.empty()) {
        PublicAddress->Tick(
            checkIpUrl_, SettingsFile->ReadInteger(keys::kConfigSection, keys::kCheckEvery, keys::kCheckEveryDefault),
            !Update.UpdateBusy);
    }
}

void TfrmQuorvik::IPTimerTimer() {
    // One look at the settings file serves every read of the tick, the check-IP service's and the
    // walk's: each look opens the file and asks for its identity, which costs the system far more
    // than the reads. The look ends before an update starts: starting it may wait for the keyring
    // in a nested event loop, where a status refresh must see the file as it is then.
    std::optional<std::string> host;
    {
        std::optional<quorvik::SettingsFile::ReadBatch> batch;
        if (SettingsFile) {
            batch.emplace(*SettingsFile);
            ApplyLogSetting();
            FollowHandEditedSections();
        }
        host = RefreshAddressAndFindDueHost();
    }
    if (host) {
        StartHostUpdate(*host);
    }
}

std::optional<std::string> TfrmQuorvik::RefreshAddressAndFindDueHost() {
    AskPublicAddress();
    currentAddress_ = GetCurrentAddress();
    txtCurrentIP.SetText(currentAddress_);
    const std::string& current = currentAddress_;
    SysTray->SetHint(current);
    if (current != kNoAddress) {
        const TIcon green(imgGreen.CurrentPicture());
        SysTray->SetIcon(&green);
    }
    // The update shares the connection with an ask for the public address.
    if (current == kNoAddress || Update.UpdateBusy || PublicAddress->Busy() || !SettingsFile) {
        return std::nullopt;
    }
    return FirstDueHost(current);
}

std::optional<std::string> TfrmQuorvik::FirstDueHost(const std::string& current) {
    // The walk dispatches nothing, so the tick's one look at the file serves all of its reads.
    if (!Exchange) {
        return std::nullopt;
    }
    const platform::ISteadyClock& steady = services_.steadyClock ? *services_.steadyClock : systemSteadyClock_;
    WalkInputs inputs{SettingsFile->Version(), current, Hosts.Version(), Exchange->Retries().NextDue()};
    if (nothingDue_.NothingCanBeDue(inputs, steady.Now())) {
        return std::nullopt;
    }
    const bool serviceUsable = ServiceUsable();
    for (int i = 0; i < lstHosts.Count(); ++i) {
        const std::string_view host = lstHosts.At(i);
        if (IsDue(host, current, serviceUsable)) {
            return std::string(host); // a copy, made only for the host that is due
        }
    }
    nothingDue_.RememberNothingDue(std::move(inputs));
    return std::nullopt;
}

bool TfrmQuorvik::IsDue(std::string_view name, const std::string& current, bool serviceUsable) {
    if (current == SettingsFile->ReadString(name, keys::kPointsTo, keys::kNotYetKnown)) {
        return false; // an up-to-date host costs the walk no copy of its name
    }
    const std::string host(name);
    const bool triedForCurrent = current == SettingsFile->ReadString(host, keys::kLastTried, keys::kNotYetKnown);
    const bool untilSettled = Exchange->TryRuleOf(host) == TryRule::UntilSettled;
    if (!untilSettled && triedForCurrent) {
        // Tried once for each address: a failure waits for the address to change.
        return false;
    }
    if (!serviceUsable && !Exchange->HasOwnService(host)) {
        return false;
    }
    // A host tried until settled waits, once refused, for its section to change, even when the
    // address changes; one that failed for a passing reason is tried again when the address changes
    // or its wait is over.
    return !untilSettled || (!IsHeld(*SettingsFile, host) && (!triedForCurrent || Exchange->Retries().DueAgain(host)));
}

bool TfrmQuorvik::ServiceUsable() {
    const ServiceAddress service = Exchange->ConfiguredService();
    if (service.Usable()) {
        serviceProblemSaid_.clear();
        return true;
    }
    const std::string configured = SettingsFile->ReadString(keys::kConfigSection, keys::kService, "");
    if (configured != serviceProblemSaid_) {
        serviceProblemSaid_ = configured;
        lstDebug.Append("Cannot Use Service: " + service.problem);
    }
    return false;
}

void TfrmQuorvik::ChangeNotifierChange(const platform::SystemChanges& changes) {
    // The detector first, so that the tick already sees a dial-up link's new address.
    if (changes.interfaces) {
        OvInternetDetect1->PollNow();
        PublicAddress->AskSoon();
    }
    // Until start-up has enabled the update timer (the settings file open, the connection type
    // settled) there is no cycle to run.
    if (IPTimer->Enabled()) {
        IPTimerTimer();
    }
}

void TfrmQuorvik::StartHostUpdate(const std::string& host) {
    lstDebug.Append("Updating Host: \"" + host + "\"");
    try {
        SettingsFile->WriteString(host, keys::kLastTried, currentAddress_);
        SettingsFile->WriteString(host, keys::kLastUpdate, FormatLastUpdate(services_.clock));
    } catch (const SettingsError& error) {
        // The attempt ends at the failed write, as if it had never started; the next tick tries again.
        ReportSettingsFailure(error);
        return;
    }
    Update.Begin(host);
    SendUpdate();
}

void TfrmQuorvik::cmdUpdateClick() {
    const int selected = lstStatusHosts.SelectedIndex();
    if (selected < 0 || Update.UpdateBusy || !SettingsFile) {
        return;
    }
    // The user's update goes first; the public address is asked for again at the next tick.
    PublicAddress->Cancel();
    // A copy: the update dispatches events, and a handler among them may change the list.
    StartHostUpdate(std::string(lstStatusHosts.At(selected)));
}

void TfrmQuorvik::ReportSettingsFailure(const SettingsError& error) {
    lstDebug.Append(OutcomeLine(CannotSaveSettingsLine(error)));
}

// The request and its outcomes are the exchange's; it exists while the settings file is open.
void TfrmQuorvik::ForwardToExchange(void (UpdateExchange::*step)(const HttpClientReply&),
                                    const HttpClientReply& reply) {
    if (Exchange) {
        (Exchange.get()->*step)(reply);
    }
}

void TfrmQuorvik::SendUpdate() {
    if (Exchange) {
        Exchange->SendUpdate();
    }
}
void TfrmQuorvik::HTTPSuccess(const HttpClientReply& reply) {
    ForwardToExchange(&UpdateExchange::HTTPSuccess, reply);
}
void TfrmQuorvik::HTTPFailure(const HttpClientReply& reply) {
    ForwardToExchange(&UpdateExchange::HTTPFailure, reply);
}
void TfrmQuorvik::HTTPAuthenticationNeeded(const HttpClientReply& reply) {
    ForwardToExchange(&UpdateExchange::HTTPAuthenticationNeeded, reply);
}
void TfrmQuorvik::HTTPConnectionFailed(const HttpClientReply& reply) {
    ForwardToExchange(&UpdateExchange::HTTPConnectionFailed, reply);
}
void TfrmQuorvik::HTTPInvalidHost(const HttpClientReply& reply) {
    ForwardToExchange(&UpdateExchange::HTTPInvalidHost, reply);
}

} // namespace quorvik
