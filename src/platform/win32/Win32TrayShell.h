#pragma once

// The platform's tray names come before the system headers, whose macros share some of them.
#include "platform/TrayPlatform.h"

namespace quorvik::win32 {

// The notification area itself, through Shell_NotifyIconA. The component's record goes to the
// shell as it is, 488 or 88 bytes by its cbSize, with one field translated: the record carries
// the picture's number as its icon, and the shell gets the 16 by 16 icon that shows that picture.
class Win32TrayShell : public platform::ITrayShell {
public:
    std::int32_t ShellNotifyIcon(std::uint32_t command, const platform::NOTIFYICONDATAA& data) override;
};

// The record as the shell receives it: the same bytes, with the icon's handle in hIcon.
platform::NOTIFYICONDATAA ShellRecord(const platform::NOTIFYICONDATAA& data);

} // namespace quorvik::win32
