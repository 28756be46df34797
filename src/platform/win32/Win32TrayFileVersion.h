#pragma once

#include "platform/TrayPlatform.h"

namespace quorvik::win32 {

// Version resources through GetFileVersionInfoSizeA, GetFileVersionInfoA and VerQueryValueA: any
// of the three failing means the file has no version that can be read.
class Win32TrayFileVersion : public platform::ITrayFileVersion {
public:
    std::optional<platform::FixedFileVersion> FileVersion(const std::string& fileName) override;
};

} // namespace quorvik::win32
