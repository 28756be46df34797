#pragma once

#include "platform/TrayPlatform.h"

#include <map>
#include <utility>

namespace quorvik::win32 {

// The notification area itself, through Shell_NotifyIconA. The component's record goes to the
// shell as it is, 488 or 88 bytes by its cbSize, with one field translated: the record carries
// the picture's number as its icon, and the shell gets the 16 by 16 icon that shows that picture.
// It keeps the last record of every icon the shell shows, for when the shell starts again.
class Win32TrayShell : public platform::ITrayShell {
public:
    bool AddIcon(const platform::NOTIFYICONDATAA& data) override;
    void ModifyIcon(const platform::NOTIFYICONDATAA& data) override;
    void DeleteIcon(const platform::NOTIFYICONDATAA& data) override;

    // The shell (Explorer) started again and has forgotten every icon: each one shown goes back
    // in as it was. Without this the window, which has no taskbar button, could not be reached.
    void AddAgain();

private:
    bool Send(unsigned long command, const platform::NOTIFYICONDATAA& data);

    using IconKey = std::pair<std::uint32_t, std::uint32_t>; // the record's window and id
    std::map<IconKey, platform::NOTIFYICONDATAA> shown_;
};

// The record as the shell receives it: the same bytes, with the icon's handle in hIcon.
platform::NOTIFYICONDATAA ShellRecord(const platform::NOTIFYICONDATAA& data);

} // namespace quorvik::win32
