#include "platform/win32/Win32TrayShell.h"

#include "platform/win32/Win32Pictures.h"

#include <shellapi.h>

#include <cstddef>
#include <cstdint>

namespace quorvik::win32 {

// The system's record with the fields the component fills: the layout up to its balloon flags is
// the component's own, byte for byte.
static_assert(offsetof(::NOTIFYICONDATAA, hIcon) == offsetof(platform::NOTIFYICONDATAA, hIcon));
static_assert(offsetof(::NOTIFYICONDATAA, szTip) == offsetof(platform::NOTIFYICONDATAA, szTip));
static_assert(offsetof(::NOTIFYICONDATAA, szInfoTitle) == offsetof(platform::NOTIFYICONDATAA, szInfoTitle));
static_assert(offsetof(::NOTIFYICONDATAA, dwInfoFlags) == offsetof(platform::NOTIFYICONDATAA, dwInfoFlags));
static_assert(sizeof(platform::NOTIFYICONDATAA) <= sizeof(::NOTIFYICONDATAA));

platform::NOTIFYICONDATAA ShellRecord(const platform::NOTIFYICONDATAA& data) {
    platform::NOTIFYICONDATAA record = data;
    const auto picture = static_cast<platform::Picture>(data.hIcon);
    record.hIcon = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(IconHandle(picture, IconSize::Small)));
    return record;
}

std::int32_t Win32TrayShell::ShellNotifyIcon(std::uint32_t command, const platform::NOTIFYICONDATAA& data) {
    // The shell reads cbSize bytes and no more; the rest of its own, larger record is never looked at.
    platform::NOTIFYICONDATAA record = ShellRecord(data);
    const bool done = Shell_NotifyIconA(command, reinterpret_cast<::NOTIFYICONDATAA*>(&record)) != FALSE;
    const IconKey key{data.hWnd, data.uID};
    if (command == NIM_DELETE) {
        shown_.erase(key);
    } else if (done && (command == NIM_ADD || shown_.contains(key))) {
        shown_[key] = data;
    }
    return done ? 1 : 0;
}

void Win32TrayShell::AddAgain() {
    for (const auto& [key, data] : shown_) {
        platform::NOTIFYICONDATAA record = ShellRecord(data);
        Shell_NotifyIconA(NIM_ADD, reinterpret_cast<::NOTIFYICONDATAA*>(&record));
    }
}

} // namespace quorvik::win32
