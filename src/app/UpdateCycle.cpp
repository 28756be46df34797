#include "app/TfrmQuorvik.h"

#include "address/CurrentAddress.h"
#include "address/LocalHostAddress.h"
#include "settings/LastUpdateFormat.h"
#include "settings/SettingsKeys.h"
#include "tray/Icon.h"

namespace quorvik {

namespace {
constexpr const char* kNoAddress = "127.0.0.1";
} // namespace

std::string TfrmQuorvik::GetCurrentAddress() {
    return SelectCurrentAddress(ConnectionType, *OvInternetDetect1,
                                [this] { return GetLocalHostAddress(services_.hostAddresses); });
}

void TfrmQuorvik::IPTimerTimer() {
    txtCurrentIP.SetText(GetCurrentAddress());
    const std::string current = txtCurrentIP.Text();
    SysTray->SetHint(current);
    if (current != kNoAddress) {
        const TIcon green(imgGreen.CurrentPicture());
        SysTray->SetIcon(&green);
    }
    if (current == kNoAddress || Update.UpdateBusy || !SettingsFile) {
        return;
    }
    if (const std::optional<std::string> host = FirstDueHost(current)) {
        StartHostUpdate(*host);
    }
}

std::optional<std::string> TfrmQuorvik::FirstDueHost(const std::string& current) {
    // The walk dispatches nothing, so one look at the file serves all of its reads. The batch ends
    // with the walk: starting the update may wait for the keyring in a nested event loop, where a
    // status refresh must see the file as it is then.
    const quorvik::SettingsFile::ReadBatch batch(*SettingsFile);
    for (int i = 0; i < lstHosts.Count(); ++i) {
        const std::string& host = lstHosts.At(i);
        if (current == SettingsFile->ReadString(host, keys::kPointsTo, keys::kNotYetKnown)) {
            continue;
        }
        if (current == SettingsFile->ReadString(host, keys::kLastTried, keys::kNotYetKnown)) {
            continue;
        }
        return host; // a copy, made only for the host that is due
    }
    return std::nullopt;
}

void TfrmQuorvik::ChangeNotifierChange(const platform::SystemChanges& changes) {
    // The detector first, so that the tick already sees a dial-up link's new address.
    if (changes.interfaces) {
        OvInternetDetect1->PollNow();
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
        SettingsFile->WriteString(host, keys::kLastTried, txtCurrentIP.Text());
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
    // A copy: the update dispatches events, and a handler among them may change the list.
    StartHostUpdate(std::string(lstStatusHosts.At(selected)));
}

void TfrmQuorvik::ReportSettingsFailure(const SettingsError& error) {
    lstDebug.Append(OutcomeLine(CannotSaveSettingsLine(error)));
}

// The request and its outcomes are the exchange's; it exists while the settings file is open.
void TfrmQuorvik::ForwardToExchange(void (UpdateExchange::*step)()) {
    if (Exchange) {
        (Exchange.get()->*step)();
    }
}

void TfrmQuorvik::SendUpdate() {
    ForwardToExchange(&UpdateExchange::SendUpdate);
}
void TfrmQuorvik::HTTPSuccess() {
    ForwardToExchange(&UpdateExchange::HTTPSuccess);
}
void TfrmQuorvik::HTTPFailure() {
    ForwardToExchange(&UpdateExchange::HTTPFailure);
}
void TfrmQuorvik::HTTPAuthenticationNeeded() {
    ForwardToExchange(&UpdateExchange::HTTPAuthenticationNeeded);
}
void TfrmQuorvik::HTTPConnectionFailed() {
    ForwardToExchange(&UpdateExchange::HTTPConnectionFailed);
}
void TfrmQuorvik::HTTPInvalidHost() {
    ForwardToExchange(&UpdateExchange::HTTPInvalidHost);
}

} // namespace quorvik
