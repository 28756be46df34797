#pragma once

#include "platform/TrayPlatform.h"

namespace quorvik::qt {

// Version information of files. Linux has no shell library that carries a version resource, so
// every file answers as one without version information, and the icon's record stays the old,
// shorter one (whose tip QtTrayShell reads accordingly).
class QtTrayFileVersion : public platform::ITrayFileVersion {
public:
    std::optional<platform::FixedFileVersion> FileVersion(const std::string& fileName) override;
};

} // namespace quorvik::qt
