#pragma once

#include "platform/TrayPlatform.h"

namespace quorvik::qt {

// Version information of files. Linux has no shell library that carries a version resource; the
// shell that the icon's record goes to is QtTrayShell, which reads the whole record, the balloon's
// fields included. So the shell library answers as a shell that reads them (6.0), and the icon's
// record is the full one; every other file answers as one without version information.
class QtTrayFileVersion : public platform::ITrayFileVersion {
public:
    std::optional<platform::FixedFileVersion> FileVersion(const std::string& fileName) override;
};

} // namespace quorvik::qt
