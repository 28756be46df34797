#include "app/TfrmQuorvik.h"
#include "settings/SettingsKeys.h"

#include "platform/SecretCipher.h"

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace quorvik {

void TfrmQuorvik::FormCreate() {
    try {
        SettingsFile = std::make_unique<quorvik::SettingsFile>(services_.files, services_.settingsPath,
                                                               services_.settingsLineEnd, services_.settingsCodec);
        // A key that cannot be trusted makes every stored password unreadable; the Debug page says
        // why, once.
        services_.cipher.OnKeyProblem(
            [this](const std::string& reason) { lstDebug.Append("Cannot Use Key File: " + reason); });
        // Reads of an unreadable file give the defaults; the Debug page says why, once.
        SettingsFile->OnUnreadable(
            [this](const std::string& reason) { lstDebug.Append("Cannot Read Settings: " + reason); });
        ApplyLogSetting();
        Passwords = std::make_unique<PasswordStore>(*SettingsFile, services_.cipher);
        Exchange = std::make_unique<UpdateExchange>(
            *SettingsFile, *Passwords, currentAddress_, lstDebug, Update,
            [this](const std::string& host) { return IsListedHost(host); }, *HTTP, services_.updateServiceBase,
            services_.steadyClock, services_.utcClock);
        Exchange->OnPublishable = [this](const std::string& host, const std::string& address) {
            if (Published) {
                Published->Confirmed(host, address);
            }
        };
        // The host tooltips and the notifications hear how each attempt of a listed host ended.
        Exchange->OnEnded = [this](const ExchangeEnding& ending) {
            if (!ending.host.empty() && IsListedHost(ending.host)) {
                HostEnded(ending.host, ending.kind, ending.line);
            }
        };
        RouteClientEvents(*HTTP, [this] { return ClientExchange(); });
        Exchange->FollowAddress6(currentAddress6_);

        switch (SettingsFile->ReadInteger(keys::kConfigSection, keys::kConnection, keys::kConnectionUnset)) {
        case keys::kDialup:
            ConnectionType = keys::kDialup;
            break;
        case keys::kCableDsl:
            ConnectionType = keys::kCableDsl;
            break;
        default:
            try {
                AskConnectionType();
            } catch (const SettingsError& error) {
                // The answer holds for this run; the next start asks again. Start-up goes on, so
                // that the hosts are listed and kept up to date all the same.
                lstDebug.Append(CannotSaveSettingsLine(error));
            }
            break;
        }

        IPTimer->SetEnabled(true);

        // The names are taken where they stand in the file's text, and copied only into the lists'
        // one store: at a million hosts a copy of the list of sections was most of the start-up's
        // peak memory.
        std::vector<std::string_view> hosts;
        SettingsFile->VisitSections([&](std::string_view name) {
            if (name != keys::kConfigSection) {
                hosts.push_back(name);
            }
        });
        Hosts.AddAll(std::move(hosts));
    } catch (...) {
        // Any other failure ends start-up silently; the window is created all the same.
        services_.application.HandleException(std::current_exception());
    }
}

void TfrmQuorvik::ApplyLogSetting() {
    const bool wanted = SettingsFile->ReadInteger(keys::kConfigSection, keys::kLog, keys::kOff) == keys::kOn;
    DebugLog.LogTo(wanted ? services_.logPath : std::string());
}

void TfrmQuorvik::AskConnectionType() {
    const platform::Answer answer = services_.dialogs.Question(
        "What is your connection type?\r\rYES = Dialup\rNO = Cable/DSL", "Choose Connection Type");
    if (answer == platform::Answer::Yes) {
        ConnectionType = keys::kDialup;
        SettingsFile->WriteInteger(keys::kConfigSection, keys::kConnection, keys::kDialup);
    } else if (answer == platform::Answer::No) {
        ConnectionType = keys::kCableDsl;
        SettingsFile->WriteInteger(keys::kConfigSection, keys::kConnection, keys::kCableDsl);
    }
}

void TfrmQuorvik::FormDestroy() {
    services_.cipher.OnKeyProblem({});
    RouteClientEvents(*HTTP, nullptr);
    waitingTest_.reset();
    testTold_ = nullptr;
    hostTest_.reset();
    Exchange.reset();
    Passwords.reset();
    SettingsFile.reset();
}

void TfrmQuorvik::ApplicationEvents1Activate() {
    if (!FirstActivationDone) {
        FirstActivationDone = true;
        services_.application.Minimize();
    }
}

void TfrmQuorvik::ApplicationEvents1Idle() {
    services_.application.HideTaskbarEntry();
}

void TfrmQuorvik::SysTrayDblClick() {
    services_.application.Restore();
    services_.application.BringToFront();
}

} // namespace quorvik
