#include "platform/qt/QtTrayFileVersion.h"

namespace quorvik::qt {

std::uint32_t QtTrayFileVersion::GetFileVersionInfoSize(const std::string&) {
    return 0;
}

bool QtTrayFileVersion::GetFileVersionInfo(const std::string&, std::span<std::byte>) {
    return false;
}

std::optional<platform::FixedFileVersion> QtTrayFileVersion::QueryFixedFileInfo(std::span<const std::byte>) {
    return std::nullopt;
}

} // namespace quorvik::qt
