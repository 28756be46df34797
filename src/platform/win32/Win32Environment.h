#pragma once

#include "platform/Environment.h"

namespace quorvik::win32 {

// Paths in UTF-8, through the system's wide-character calls.
class Win32Environment : public platform::IEnvironment {
public:
    std::string ExecutablePath() override;
    std::string_view PathSeparators() override { return "\\/"; }
    // %APPDATA%\Quorvik: the user's roaming application data, as the shell names it.
    std::string UserSettingsFolder() override;
    // Program Files (both of them on 64-bit Windows) and the Windows folder, and everything under them.
    bool IsSystemFolder(const std::string& folder) override;
    bool Exists(const std::string& path) override;
    // Whether a file can be created there now: on Windows the access rights alone do not say it.
    bool CanWriteIn(const std::string& folder) override;
    // The folders take the rights of the user's own profile folder they are made in.
    bool MakePrivateFolder(const std::string& folder) override;
};

} // namespace quorvik::win32
