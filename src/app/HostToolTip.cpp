#include "app/TfrmQuorvik.h"

#include "address/NoAddress.h"
#include "settings/LastUpdateFormat.h"
#include "settings/SettingsKeys.h"
#include "update/HostRefresh.h"
#include "update/HostSetup.h"
#include "update/protocols/ProviderSetups.h"

#include <vector>

namespace quorvik {

namespace {

std::string FamiliesText(const HostFamilies& families) {
    if (families.ipv4 && families.ipv6) {
        return "IPv4 and IPv6";
    }
    return families.ipv6 ? "IPv6" : families.ipv4 ? "IPv4" : "no address family it can send";
}

} // namespace

void TfrmQuorvik::HostEnded(const std::string& host, ExchangeEnding::Kind ending, const std::string& words) {
    lastEndings_[host] = LastEnding{ending, words, FormatLastUpdate(services_.clock)};
    const std::optional<Notice> notice = failureNotices_.Ended(host, ending, words);
    if (notice && SettingsFile &&
        SettingsFile->ReadInteger(keys::kConfigSection, keys::kNotify, keys::kOff) == keys::kOn) {
        SysTray->ShowBalloon(notice->summary, notice->body, notice->warning);
    }
}

std::string TfrmQuorvik::HostToolTip(int row) {
    if (!SettingsFile || !Exchange || row < 0 || row >= lstHosts.Count()) {
        return {};
    }
    // A copy: the reads below may tell the Debug page something, and its handlers may change the list.
    const std::string host(lstHosts.At(row));
    const quorvik::SettingsFile::ReadBatch batch(*SettingsFile);
    const HostSetup setup = HostSetup::Read(*SettingsFile, host);
    const std::string provider = ProviderDisplayName(setup.protocol);
    const HostFamilies families =
        SettingsFile->ReadString(host, keys::kIpv6, "").empty() ? HostFamilies{} : Exchange->FamiliesOf(host, false);
    std::string setupLine = provider.empty() ? "The update service" : provider;
    if (!setup.server.empty()) {
        setupLine += " at " + setup.server;
    } else if (provider.empty()) {
        setupLine += " at " + Exchange->ConfiguredService().base;
    }
    std::vector<std::string> lines{setupLine + ", " + FamiliesText(families)};

    const bool held = IsHeld(*SettingsFile, host);
    const std::string pointsTo = SettingsFile->ReadString(host, keys::kPointsTo, "");
    const std::string pointsTo6 = families.ipv6 ? SettingsFile->ReadString(host, keys::kPointsTo6, "") : "";
    std::string confirmed = families.ipv4 ? pointsTo : std::string();
    if (!pointsTo6.empty()) {
        confirmed += (confirmed.empty() ? "" : " ") + pointsTo6;
    }
    const auto found = lastEndings_.find(host);
    const bool notSetUp = GoesToPlaceholder(host);
    if (notSetUp) {
        lines.push_back("Not set up: choose its provider in Host Settings");
    } else if (SettingsFile->ReadString(host, keys::kPassword, "").empty()) {
        lines.push_back("Not set up: it has no password");
    } else if (found == lastEndings_.end()) {
        lines.push_back(confirmed.empty() ? "Nothing confirmed yet" : "Points to " + confirmed);
        const std::string lastUpdate = SettingsFile->ReadString(host, keys::kLastUpdate, "");
        if (!lastUpdate.empty()) {
            lines.push_back("Last tried " + lastUpdate);
        }
    } else {
        const LastEnding& last = found->second;
        switch (last.ending) {
        case ExchangeEnding::Kind::Confirmed:
            lines.push_back("Confirmed " + (confirmed.empty() ? std::string("its address") : confirmed) + " at " +
                            last.when);
            break;
        case ExchangeEnding::Kind::Refused:
            lines.push_back("Refused at " + last.when + ": " + last.words);
            break;
        case ExchangeEnding::Kind::TryLater:
            lines.push_back("Last tried at " + last.when + ", which failed: " + last.words);
            break;
        case ExchangeEnding::Kind::NotSent:
            lines.push_back("Not sent at " + last.when + ": " + last.words);
            break;
        }
    }

    const platform::ISteadyClock& steady = services_.steadyClock ? *services_.steadyClock : systemSteadyClock_;
    const platform::IUtcClock& utc = services_.utcClock ? *services_.utcClock : systemUtcClock_;
    const bool waitsForPublic = families.ipv4 && currentAddress_ != kNoAddress && !currentAddress_.empty() &&
                                Exchange->WaitsForPublicAddress(host, currentAddress_);
    if (notSetUp) {
        lines.push_back("Not sent until its provider is chosen");
    } else if (Update.UpdateBusy && Update.UpdatingHost == host) {
        lines.push_back("Being updated now");
    } else if (held) {
        lines.push_back("Held since it was refused: a new password with Edit or Host Settings lifts the hold");
    } else if (waitsForPublic) {
        lines.push_back("Waiting for a public address: " + currentAddress_ +
                        " is not one (set checkip= to find it behind a router)");
    } else if (const auto ends = Exchange->Retries().WaitEnds(host)) {
        lines.push_back("Next try in " + PublishedAfterText(*ends - steady.Now()));
    } else if (families.ipv4 &&
               SettingsFile->ReadString(host, keys::kPointsTo, keys::kNotYetKnown) != currentAddress_ &&
               SettingsFile->ReadString(host, keys::kLastTried, keys::kNotYetKnown) != currentAddress_) {
        lines.push_back("Next try in a moment");
    } else if (const auto refresh = Exchange->RefreshDueAt(host); refresh && *refresh > utc.SinceEpoch()) {
        lines.push_back("Next refresh on " + FormatConfirmedAt(*refresh).substr(0, 10) + " (UTC)");
    } else {
        lines.push_back("Next try when the address changes");
    }
    if (Published) {
        if (const std::string disagreeing = Published->DisagreeingServers(host); !disagreeing.empty()) {
            lines.push_back("Name servers that disagree: " + disagreeing);
        }
    }
    std::string text;
    for (const std::string& line : lines) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
}

} // namespace quorvik
