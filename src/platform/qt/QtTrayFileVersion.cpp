#include "platform/qt/QtTrayFileVersion.h"

#include <QString>

namespace quorvik::qt {

namespace {

constexpr std::uint32_t kShellVersionMS = 6u << 16; // 6.0
constexpr std::uint32_t kShellVersionLS = 0;

} // namespace

std::optional<platform::FixedFileVersion> QtTrayFileVersion::FileVersion(const std::string& fileName) {
    // Windows' file names, in which case does not count.
    if (QString::fromStdString(fileName).compare(QStringLiteral("shell32.dll"), Qt::CaseInsensitive) == 0) {
        return platform::FixedFileVersion{kShellVersionMS, kShellVersionLS};
    }
    return std::nullopt;
}

} // namespace quorvik::qt
