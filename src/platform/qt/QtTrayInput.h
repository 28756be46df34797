#pragma once

#include "platform/TrayPlatform.h"

namespace quorvik::qt {

// Cursor position and modifier keys from Qt, asked at the moment of the call.
class QtTrayInput : public platform::ITrayInput {
public:
    platform::TPoint GetCursorPos() override;
    std::int16_t GetKeyState(int virtualKey) override;
};

// Version information of files. Linux has no shell library that carries a version resource, so
// every file answers as one without version information.
class QtTrayFileVersion : public platform::ITrayFileVersion {
public:
    std::uint32_t GetFileVersionInfoSize(const std::string& fileName) override;
    bool GetFileVersionInfo(const std::string& fileName, std::span<std::byte> buffer) override;
    std::optional<platform::FixedFileVersion> QueryFixedFileInfo(std::span<const std::byte> buffer) override;
};

} // namespace quorvik::qt
