#include "tray/ShellHelpers.h"

#include <array>
#include <vector>

namespace quorvik {

bool FileVersionExceeds(platform::ITrayFileVersion& versions, const std::string& fileName, std::uint16_t major,
                        std::uint16_t minor, std::uint16_t release, std::uint16_t build) {
    const std::uint32_t size = versions.GetFileVersionInfoSize(fileName);
    if (size == 0) {
        return false;
    }
    std::vector<std::byte> buffer(size);
    if (!versions.GetFileVersionInfo(fileName, buffer)) {
        return false;
    }
    const auto fixed = versions.QueryFixedFileInfo(buffer);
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

TShiftState KeyboardShiftState(platform::ITrayInput& input) {
    TShiftState shift;
    if (input.GetKeyState(platform::VK_SHIFT) < 0) {
        shift.Include(TShiftStateMember::ssShift);
    }
    if (input.GetKeyState(platform::VK_CONTROL) < 0) {
        shift.Include(TShiftStateMember::ssCtrl);
    }
    if (input.GetKeyState(platform::VK_MENU) < 0) {
        shift.Include(TShiftStateMember::ssAlt);
    }
    return shift;
}

void MakeForeground(platform::ITrayWindows& windows, platform::WindowHandle window) {
    if (windows.IsWindowEnabled(window)) {
        windows.SetForegroundWindow(window);
    }
}

std::string_view ShortHint(std::string_view hint) {
    return hint.substr(0, hint.find('|'));
}

} // namespace quorvik
