#pragma once

#include "platform/TrayPlatform.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvik {

// What the icon's record tells the shell: which record size the shell's version takes, and the
// tip's text.

// True when the file's version is strictly greater than major.minor.release.build; false when
// it is equal, smaller, or the file carries no readable version information.
bool FileVersionExceeds(platform::ITrayFileVersion& versions, const std::string& fileName, std::uint16_t major,
                        std::uint16_t minor, std::uint16_t release, std::uint16_t build);

// A hint's short part: the text before the first "|", or all of it when it has none.
std::string_view ShortHint(std::string_view hint);

} // namespace quorvik
