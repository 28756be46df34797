/*
 * Opens the settings dialog on a listed host, lending it the window's settings, passwords and test
 * commands for the length of the call; the lambdas capture this, so the window must outlive it.
 */
#include "app/HostSettingsForm.h"
#include "app/TfrmQuorvik.h"

namespace quorvik {

void TfrmQuorvik::OpenHostSettings(const std::string& host) {
    if (!SettingsFile || !Passwords || !IsListedHost(host)) {
        return;
    }
    const HostSettingsParts parts{
        *SettingsFile,
        *Passwords,
        services_.dialogs,
        [this](const std::string& name) { return IsListedHost(name); },
        [this](const std::string& name, const HostKeys& keys, HostSettingsParts::Told told) {
            TestHostSetup(name, keys, std::move(told));
        },
        [this] { CancelHostTest(); },
    };
    RunHostSettings(parts, host);
}

} // namespace quorvik
