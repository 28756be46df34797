#include "platform/qt/QtTrayFileVersion.h"

namespace quorvik::qt {

std::optional<platform::FixedFileVersion> QtTrayFileVersion::FileVersion(const std::string&) {
    return std::nullopt;
}

} // namespace quorvik::qt
