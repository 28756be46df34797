#pragma once

#include "platform/TrayPlatform.h"

namespace quorvik::qt {

// Version information of files. Linux has no shell library that carries a version resource, so
// every file answers as one without version information.
class QtTrayFileVersion : public platform::ITrayFileVersion {
public:
    std::uint32_t GetFileVersionInfoSize(const std::string& fileName) override;
    bool GetFileVersionInfo(const std::string& fileName, std::span<std::byte> buffer) override;
    std::optional<platform::FixedFileVersion> QueryFixedFileInfo(std::span<const std::byte> buffer) override;
};

} // namespace quorvik::qt
