#pragma once

#include "platform/Dialogs.h"
#include "settings/PasswordStore.h"
#include "settings/SettingsFile.h"
#include "update/HostSetup.h"

#include <functional>
#include <string>

namespace quorvik {

// What the Host Settings dialog works with besides its form: the settings file and its secrets,
// whether a host is still listed, and the test of an unsaved setup with its cancel.
struct HostSettingsParts {
    using Told = std::function<void(const std::string& words, bool finished)>;

    SettingsFile& settings;
    PasswordStore& passwords;
    platform::IDialogs& dialogs;
    std::function<bool(const std::string& host)> isListed;
    std::function<void(const std::string& host, const HostKeys& keys, Told told)> test;
    std::function<void()> cancelTest;
};

// Shows the "Host Settings" dialog for `host`: the provider from a pick list, the keys it needs in
// its own words, a Test of the unsaved values; OK checks them and writes the section's keys in
// one write. True when OK closed it.
bool RunHostSettings(const HostSettingsParts& parts, const std::string& host);

} // namespace quorvik
