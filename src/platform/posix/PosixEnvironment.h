#pragma once

#include "platform/Environment.h"

#include <optional>

namespace quorvik::posix {

class PosixEnvironment : public platform::IEnvironment {
public:
    std::string ExecutablePath() override;
    std::string_view PathSeparators() override { return "/"; }
    // $XDG_CONFIG_HOME/quorvik, or ~/.config/quorvik when the variable is unset or not absolute.
    std::string UserSettingsFolder() override;
    // /usr (with /usr/local), /bin, /sbin, /opt and the other folders that the system's packages
    // and its administrator install programs into, and everything under them.
    bool IsSystemFolder(const std::string& folder) override;
    bool Exists(const std::string& path) override;
    bool CanWriteIn(const std::string& folder) override;
    // Each folder made gets mode 0700.
    bool MakePrivateFolder(const std::string& folder) override;

    // For the Linux backends' own places (the key file's folder).
    std::optional<std::string> Variable(const std::string& name);
    // The user's home folder; empty when it cannot be found.
    std::string HomeFolder();
};

} // namespace quorvik::posix
