#pragma once

// The platform's tray names come before the system headers, whose macros share some of them.
#include "platform/TrayPlatform.h"

#include <windows.h>

// The system headers map these names to their ANSI calls; here they are the interface's own.
#undef GetFileVersionInfoSize
#undef GetFileVersionInfo

namespace quorvik::win32 {

// Version resources through GetFileVersionInfoSizeA, GetFileVersionInfoA and VerQueryValueA.
class Win32TrayFileVersion : public platform::ITrayFileVersion {
public:
    std::uint32_t GetFileVersionInfoSize(const std::string& fileName) override;
    bool GetFileVersionInfo(const std::string& fileName, std::span<std::byte> buffer) override;
    std::optional<platform::FixedFileVersion> QueryFixedFileInfo(std::span<const std::byte> buffer) override;
};

} // namespace quorvik::win32
