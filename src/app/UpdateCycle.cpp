#include "app/TfrmQuorvik.h"

#include "address/CurrentAddress.h"
#include "address/LocalHostAddress.h"
#include "address/NoAddress.h"
#include "settings/LastUpdateFormat.h"
#include "settings/SettingsKeys.h"
#include "tray/Icon.h"
#include "update/HostSetup.h"
#include "update/UpdateProtocol.h"
#include "update/protocols/ProviderSetups.h"

namespace quorvik {

std::string TfrmQuorvik::GetCurrentAddress() {
    return SelectCurrentAddress(ConnectionType, *OvInternetDetect1, [this] {
        // Behind a router the machine's own name gives the local network's address; a check-IP
        // service, where one is set up, gives the public one.
        return checkIpUrl_.empty() ? GetLocalHostAddress(services_.hostAddresses) : PublicAddress->Address();
    });
}

void TfrmQuorvik::AskPublicAddress() {
    checkIpUrl_.clear();
    checkIp6Url_.clear();
    if (ConnectionType != keys::kCableDsl || !SettingsFile) {
        return;
    }
    checkIpUrl_ = SettingsFile->ReadString(keys::kConfigSection, keys::kCheckIp, "");
    checkIp6Url_ = SettingsFile->ReadString(keys::kConfigSection, keys::kCheckIp6, "");
    if (checkIpUrl_.empty() && checkIp6Url_.empty()) {
        return;
    }
    const int every = SettingsFile->ReadInteger(keys::kConfigSection, keys::kCheckEvery, keys::kCheckEveryDefault);
    // The two asks share the connection with the updates and the Settings dialog's trial: one at
    // a time, the IPv4 one first.
    if (!checkIpUrl_.empty()) {
        PublicAddress->Tick(checkIpUrl_, every,
                            !Update.UpdateBusy && !PublicAddress6->Busy() && !PublicAddressTrial->Busy());
    }
    if (!checkIp6Url_.empty()) {
        PublicAddress6->Tick(checkIp6Url_, every,
                             !Update.UpdateBusy && !PublicAddress->Busy() && !PublicAddressTrial->Busy());
    }
}

void TfrmQuorvik::IPTimerTimer() {
    // A host test that waited for an update to end goes before the cycle's next one, and the
    // Settings dialog's trial after it, when the connection is free by then.
    StartWaitingHostTest();
    SendWaitingTrial();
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
    // Update All Now's hosts go before the walk's, each as soon as the one before it has ended.
    if (SendNextOfUpdateAll()) {
        return;
    }
    if (host) {
        StartHostUpdate(*host);
    }
}

std::optional<std::string> TfrmQuorvik::RefreshAddressAndFindDueHost() {
    AskPublicAddress();
    currentAddress_ = GetCurrentAddress();
    currentAddress6_ = checkIp6Url_.empty() ? hostIpv6_.AtTick(ConnectionType) : PublicAddress6->Address();
    if (Published) {
        Published->AddressIs(currentAddress_); // the checks of an old address end
    }
    txtCurrentIP.SetText(currentAddress_);
    const std::string& current = currentAddress_;
    SysTray->SetHint(TipText());
    if (current != kNoAddress) {
        const TIcon green(imgGreen.CurrentPicture());
        SysTray->SetIcon(&green);
    }
    // The update shares the connection with an ask for the public address.
    if (current == kNoAddress || !ConnectionFree() || !SettingsFile) {
        return std::nullopt;
    }
    return FirstDueHost(current);
}

std::string TfrmQuorvik::TipText() {
    std::string tip = AddressTipText();
    const std::string count = NotUpToDateCount();
    if (count.empty()) {
        return tip;
    }
    // The address comes first and stays whole; the count goes where the shell's tip has room for
    // it, in short words where only those fit.
    const std::size_t room = SysTray->TipRoom();
    const std::string fullWords = ", " + count + " hosts not up to date";
    const std::string shortWords = ", " + count + " not up to date";
    if (tip.size() + fullWords.size() <= room) {
        return tip + fullWords;
    }
    return tip.size() + shortWords.size() <= room ? tip + shortWords : tip;
}

std::string TfrmQuorvik::NotUpToDateCount() {
    if (!SettingsFile || !Exchange || currentAddress_ == kNoAddress) {
        return {};
    }
    // Counted again only when the file, the list or an address has changed, not at every tick.
    auto inputs = std::make_tuple(SettingsFile->Version(), Hosts.Version(), currentAddress_, currentAddress6_);
    if (countInputs_ == inputs) {
        return countText_;
    }
    countInputs_ = std::move(inputs);
    countText_.clear();
    bool anyProvider = false;
    int stale = 0;
    const int count = lstHosts.Count();
    for (int i = 0; i < count; ++i) {
        const std::string_view host = lstHosts.At(i); // the walk dispatches nothing: the view holds
        anyProvider = anyProvider || !ProviderDisplayName(SettingsFile->ReadString(host, keys::kProtocol, "")).empty();
        const HostFamilies families = SettingsFile->ReadString(host, keys::kIpv6, "").empty()
                                          ? HostFamilies{}
                                          : Exchange->FamiliesOf(std::string(host), false);
        const bool stale4 = families.ipv4 && SettingsFile->ReadString(host, keys::kPointsTo, "") != currentAddress_;
        const bool stale6 = families.ipv6 && !currentAddress6_.empty() &&
                            SettingsFile->ReadString(host, keys::kPointsTo6, "") != currentAddress6_;
        const bool setUp =
            !SettingsFile->ReadString(host, keys::kPassword, "").empty() && !GoesToPlaceholder(std::string(host));
        if (stale4 || stale6 || !setUp || IsHeld(*SettingsFile, std::string(host))) {
            ++stale;
        }
    }
    if (anyProvider && stale > 0) {
        countText_ = std::to_string(stale) + " of " + std::to_string(count);
    }
    return countText_;
}

std::string TfrmQuorvik::AddressTipText() {
    if (currentAddress6_.empty() || !SettingsFile || !Exchange) {
        return currentAddress_;
    }
    // Looked for again only when the file or the list has changed, not at every tick.
    const std::pair versions{SettingsFile->Version(), Hosts.Version()};
    if (tipVersions_ != versions) {
        tipVersions_ = versions;
        tipShowsIpv6_ = false;
        for (int i = 0; i < lstHosts.Count() && !tipShowsIpv6_; ++i) {
            const std::string_view host = lstHosts.At(i);
            tipShowsIpv6_ = !SettingsFile->ReadString(host, keys::kIpv6, "").empty() &&
                            Exchange->FamiliesOf(std::string(host), false).ipv6;
        }
    }
    // A blank between them: the tip cuts its text at a "|".
    return tipShowsIpv6_ ? currentAddress_ + " " + currentAddress6_ : currentAddress_;
}

std::optional<std::string> TfrmQuorvik::FirstDueHost(const std::string& current) {
    // The walk dispatches nothing, so the tick's one look at the file serves all of its reads.
    if (!Exchange) {
        return std::nullopt;
    }
    const platform::ISteadyClock& steady = services_.steadyClock ? *services_.steadyClock : systemSteadyClock_;
    const platform::IUtcClock& utc = services_.utcClock ? *services_.utcClock : systemUtcClock_;
    WalkInputs inputs{SettingsFile->Version(), current + " " + currentAddress6_, Hosts.Version(),
                      Exchange->Retries().NextDue()};
    if (nothingDue_.NothingCanBeDue(inputs, steady.Now(), utc.SinceEpoch())) {
        return std::nullopt;
    }
    walkUtcNow_ = utc.SinceEpoch();
    firstRefreshDue_.reset();
    const bool serviceUsable = ServiceUsable() && !Exchange->ServiceIsPlaceholder();
    // A service that is usable and still the placeholder: the service= key is empty.
    placeholderService_ = !serviceUsable && Exchange->ConfiguredService().Usable();
    for (int i = 0; i < lstHosts.Count(); ++i) {
        const std::string_view host = lstHosts.At(i);
        if (IsDue(host, current, serviceUsable)) {
            return std::string(host); // a copy, made only for the host that is due
        }
    }
    nothingDue_.RememberNothingDue(std::move(inputs), firstRefreshDue_);
    return std::nullopt;
}

bool TfrmQuorvik::IsDue(std::string_view name, const std::string& current, bool serviceUsable) {
    if (!SettingsFile->ReadString(name, keys::kIpv6, "").empty()) {
        return IsDueForFamilies(std::string(name), current, serviceUsable);
    }
    if (current == SettingsFile->ReadString(name, keys::kPointsTo, keys::kNotYetKnown)) {
        // An up-to-date host costs the walk no copy of its name, unless it asks to be refreshed.
        return !SettingsFile->ReadString(name, keys::kRefresh, "").empty() &&
               RefreshIsDue(std::string(name), current, serviceUsable);
    }
    const std::string host(name);
    const bool triedForCurrent = current == SettingsFile->ReadString(host, keys::kLastTried, keys::kNotYetKnown);
    return IsDueUnlessSettled(host, current, triedForCurrent, serviceUsable, true);
}

bool TfrmQuorvik::IsDueForFamilies(const std::string& host, const std::string& current, bool serviceUsable) {
    const HostFamilies families = Exchange->FamiliesOf(host);
    // An IPv6 address that is not known is left out of the request, and the provider keeps the
    // record it has: only a family that is known can be out of date.
    const bool known6 = families.ipv6 && !currentAddress6_.empty();
    if (!families.ipv4 && !known6) {
        if (families.ipv6 && ipv6WaitSaid_.First(host)) {
            lstDebug.Append("Waiting To Update Host: \"" + host + "\" (no global IPv6 address is known)");
        }
        return false;
    }
    const auto outOfDate = [&](bool asked, const std::string& address, std::string_view pointsTo) {
        return asked && address != SettingsFile->ReadString(host, pointsTo, keys::kNotYetKnown);
    };
    const bool stale4 = outOfDate(families.ipv4, current, keys::kPointsTo);
    const bool stale6 = outOfDate(known6, currentAddress6_, keys::kPointsTo6);
    if (!stale4 && !stale6) {
        return !SettingsFile->ReadString(host, keys::kRefresh, "").empty() &&
               RefreshIsDue(host, current, serviceUsable, families.ipv4);
    }
    // Tried for the current address of every family that is out of date.
    const auto triedFor = [&](bool stale, const std::string& address, std::string_view lastTried) {
        return !stale || address == SettingsFile->ReadString(host, lastTried, keys::kNotYetKnown);
    };
    const bool triedForCurrent =
        triedFor(stale4, current, keys::kLastTried) && triedFor(stale6, currentAddress6_, keys::kLastTried6);
    return IsDueUnlessSettled(host, current, triedForCurrent, serviceUsable, families.ipv4);
}

bool TfrmQuorvik::IsDueUnlessSettled(const std::string& host, const std::string& current, bool triedForCurrent,
                                     bool serviceUsable, bool sendsIpv4) {
    // Nobody answers the placeholder, so such a host waits to be set up, which changes the file.
    if (placeholderService_ && !Exchange->HasOwnService(host)) {
        if (notSetUpSaid_.First(host)) {
            lstDebug.Append(NotSetUpLine(host));
        }
        return false;
    }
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
    if (untilSettled && IsHeld(*SettingsFile, host)) {
        return false;
    }
    if (untilSettled && triedForCurrent && !Exchange->Retries().DueAgain(host)) {
        // Waiting after a failure, or settled for this address without pointing to it (the
        // provider took the request's source address), which a refresh may send again.
        return RefreshIsDue(host, current, serviceUsable, sendsIpv4);
    }
    // Last, since it reads the host's setup: a host whose provider must be given a public address
    // is not tried for one that is not.
    return !sendsIpv4 || !Exchange->WaitsForPublicAddress(host, current);
}

bool TfrmQuorvik::RefreshIsDue(const std::string& host, const std::string& current, bool serviceUsable,
                               bool sendsIpv4) {
    const std::optional<std::chrono::seconds> at = Exchange->RefreshDueAt(host);
    if (!at) {
        return false;
    }
    if (*at > walkUtcNow_) {
        // The walk that finds nothing due keeps the first refresh to come, so that its skipped
        // successors still find the host then.
        if (!firstRefreshDue_ || *at < *firstRefreshDue_) {
            firstRefreshDue_ = at;
        }
        return false;
    }
    return (serviceUsable || Exchange->HasOwnService(host)) &&
           (!sendsIpv4 || !Exchange->WaitsForPublicAddress(host, current));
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
        PublicAddress6->AskSoon();
        hostIpv6_.InterfacesChanged();
    }
    // Until start-up has enabled the update timer (the settings file open, the connection type
    // settled) there is no cycle to run.
    if (IPTimer->Enabled()) {
        IPTimerTimer();
    }
}

std::string TfrmQuorvik::NotSetUpLine(const std::string& host) {
    return "Host Not Set Up: \"" + host + "\" (choose its provider in Host Settings)";
}

bool TfrmQuorvik::GoesToPlaceholder(const std::string& host) {
    return Exchange && Exchange->ServiceIsPlaceholder() && Exchange->ConfiguredService().Usable() &&
           !Exchange->HasOwnService(host);
}

void TfrmQuorvik::StartHostUpdate(const std::string& host) {
    // Asked for by the user (Update Host, Edit): said every time, as nothing else answers the click.
    if (GoesToPlaceholder(host)) {
        lstDebug.Append(NotSetUpLine(host));
        return;
    }
    lstDebug.Append("Updating Host: \"" + host + "\"");
    try {
        WriteLastTried(host);
        SettingsFile->WriteString(host, keys::kLastUpdate, FormatLastUpdate(services_.clock));
    } catch (const SettingsError& error) {
        // The attempt ends at the failed write, as if it had never started; the next tick tries again.
        ReportSettingsFailure(error);
        return;
    }
    Update.Begin(host);
    testHoldsClient_ = false;
    // The request and its outcomes are the exchange's; it exists while the settings file is open.
    if (Exchange) {
        Exchange->SendUpdate();
    }
}

void TfrmQuorvik::WriteLastTried(const std::string& host) {
    if (SettingsFile->ReadString(host, keys::kIpv6, "").empty()) {
        SettingsFile->WriteString(host, keys::kLastTried, currentAddress_);
        return;
    }
    const HostFamilies families = Exchange ? Exchange->FamiliesOf(host) : HostFamilies{};
    if (families.ipv4) {
        SettingsFile->WriteString(host, keys::kLastTried, currentAddress_);
    }
    if (families.ipv6 && !currentAddress6_.empty()) {
        SettingsFile->WriteString(host, keys::kLastTried6, currentAddress6_);
    }
}

void TfrmQuorvik::cmdUpdateClick() {
    const int selected = lstStatusHosts.SelectedIndex();
    if (selected < 0) {
        return;
    }
    // A copy: the update dispatches events, and a handler among them may change the list.
    UpdateHostNow(std::string(lstStatusHosts.At(selected)));
}

void TfrmQuorvik::UpdateHostNow(const std::string& host) {
    if (Update.UpdateBusy || !SettingsFile) {
        return;
    }
    // The user's update goes first; the public address is asked for again at the next tick.
    PublicAddress->Cancel();
    PublicAddress6->Cancel();
    PublicAddressTrial->GiveWay();
    StartHostUpdate(host);
}

bool TfrmQuorvik::ConnectionFree() const {
    return !Update.UpdateBusy && !PublicAddress->Busy() && !PublicAddress6->Busy() && !PublicAddressTrial->Busy();
}

void TfrmQuorvik::SendWaitingTrial() {
    if (PublicAddressTrial->Waiting() && ConnectionFree()) {
        PublicAddressTrial->Send();
    }
}

void TfrmQuorvik::TestCheckIpService(const std::string& url, CheckIpTrial::Told told, bool ipv6) {
    PublicAddressTrial->Ask(url, told, ipv6);
    if (!PublicAddressTrial->Waiting()) {
        return; // told already why it cannot be asked
    }
    if (ConnectionFree()) {
        PublicAddressTrial->Send();
    } else {
        told(Update.UpdateBusy ? "Waiting for the update under way to finish..."
                               : "Waiting for the address check under way to finish...",
             false);
    }
}

void TfrmQuorvik::ReportSettingsFailure(const SettingsError& error) {
    lstDebug.Append(OutcomeLine(CannotSaveSettingsLine(error)));
}

} // namespace quorvik
