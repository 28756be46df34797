#pragma once

#include "platform/TrayPlatform.h"

#include <windows.h>

#include <map>
#include <string>
#include <utility>

namespace quorvik::win32 {

// Version resources through GetFileVersionInfoSizeA, GetFileVersionInfoA and VerQueryValueA: any
// of the three failing means the file has no version that can be read.
class Win32TrayFileVersion : public platform::ITrayFileVersion {
public:
    std::optional<platform::FixedFileVersion> FileVersion(const std::string& fileName) override;

private:
    // The versions of libraries loaded in this process, by module and name as asked: a loaded
    // library cannot change under the process, and the icon's record asks for the shell
    // library's at every modify, each second (under Wine each read opens and maps it twice).
    std::map<std::pair<HMODULE, std::string>, std::optional<platform::FixedFileVersion>> loaded_;
};

} // namespace quorvik::win32
