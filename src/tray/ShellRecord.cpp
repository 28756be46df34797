#include "tray/ShellRecord.h"

#include <array>

namespace quorvik {

bool FileVersionExceeds(platform::ITrayFileVersion& versions, const std::string& fileName, std::uint16_t major,
                        std::uint16_t minor, std::uint16_t release, std::uint16_t build) {
    const auto fixed = versions.FileVersion(fileName);
    if (!fixed) {
        return false;
    }
    const std::array<std::uint16_t, 4> file{
        static_cast<std::uint16_t>(fixed->dwFileVersionMS >> 16),
        static_cast<std::uint16_t>(fixed->dwFileVersionMS & 0xFFFF),
        static_cast<std::uint16_t>(fixed->dwFileVersionLS >> 16),
        static_cast<std::uint16_t>(fixed->dwFileVersionLS & 0xFFFF),
    };
    const std::array<std::uint16_t, 4> wanted{major, minor, release, build};
    for (std::size_t i = 0; i < file.size(); ++i) {
        if (file[i] != wanted[i]) {
            return file[i] > wanted[i];
        }
    }
    return false;
}

std::string_view ShortHint(std::string_view hint) {
    return hint.substr(0, hint.find('|'));
}

} // namespace quorvik
