#pragma once

#include "platform/TrayPlatform.h"
#include "tray/MouseEvents.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvik {

// True when the file's version is strictly greater than major.minor.release.build; false when
// it is equal, smaller, or the file carries no readable version information.
bool FileVersionExceeds(platform::ITrayFileVersion& versions, const std::string& fileName, std::uint16_t major,
                        std::uint16_t minor, std::uint16_t release, std::uint16_t build);

// Shift, Ctrl and Alt as held down right now.
TShiftState KeyboardShiftState(platform::ITrayInput& input);

// Brings the window to the foreground unless it is disabled.
void MakeForeground(platform::ITrayWindows& windows, platform::WindowHandle window);

// A hint's short part: the text before the first "|", or all of it when it has none.
std::string_view ShortHint(std::string_view hint);

} // namespace quorvik
