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
static_assert(platform::kOldRecordSize == NOTIFYICONDATAA_V1_SIZE);
static_assert(platform::kRecordMessage == NIF_MESSAGE && platform::kRecordIcon == NIF_ICON &&
              platform::kRecordTip == NIF_TIP);
static_assert(platform::kRecordInfo == NIF_INFO && platform::kInfoIconInformation == NIIF_INFO &&
              platform::kInfoIconWarning == NIIF_WARNING);
static_assert(platform::kFullRecordSize == NOTIFYICONDATAA_V2_SIZE);
// The mouse actions of the callbacks are the system's mouse messages.
static_assert(platform::kMouseMove == WM_MOUSEMOVE && platform::kLeftButtonDown == WM_LBUTTONDOWN &&
              platform::kLeftButtonUp == WM_LBUTTONUP && platform::kLeftDoubleClick == WM_LBUTTONDBLCLK &&
              platform::kRightButtonDown == WM_RBUTTONDOWN && platform::kRightButtonUp == WM_RBUTTONUP &&
              platform::kRightDoubleClick == WM_RBUTTONDBLCLK && platform::kMiddleButtonDown == WM_MBUTTONDOWN &&
              platform::kMiddleButtonUp == WM_MBUTTONUP && platform::kMiddleDoubleClick == WM_MBUTTONDBLCLK);

platform::NOTIFYICONDATAA ShellRecord(const platform::NOTIFYICONDATAA& data) {
    platform::NOTIFYICONDATAA record = data;
    const auto picture = static_cast<platform::Picture>(data.hIcon);
    record.hIcon = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(IconHandle(picture, IconSize::Small)));
    return record;
}

bool Win32TrayShell::AddIcon(const platform::NOTIFYICONDATAA& data) {
    const bool done = Send(NIM_ADD, data);
    if (done) {
        shown_[{data.hWnd, data.uID}] = data;
    }
    return done;
}

void Win32TrayShell::ModifyIcon(const platform::NOTIFYICONDATAA& data) {
    const IconKey key{data.hWnd, data.uID};
    if (Send(NIM_MODIFY, data) && shown_.contains(key)) {
        shown_[key] = data;
    }
}

void Win32TrayShell::DeleteIcon(const platform::NOTIFYICONDATAA& data) {
    Send(NIM_DELETE, data);
    shown_.erase({data.hWnd, data.uID});
}

bool Win32TrayShell::Send(unsigned long command, const platform::NOTIFYICONDATAA& data) {
    // The shell reads cbSize bytes and no more; the rest of its own, larger record is never looked at.
    platform::NOTIFYICONDATAA record = ShellRecord(data);
    return Shell_NotifyIconA(command, reinterpret_cast<::NOTIFYICONDATAA*>(&record)) != FALSE;
}

void Win32TrayShell::AddAgain() {
    for (const auto& [key, data] : shown_) {
        platform::NOTIFYICONDATAA record = ShellRecord(data);
        Shell_NotifyIconA(NIM_ADD, reinterpret_cast<::NOTIFYICONDATAA*>(&record));
    }
}

} // namespace quorvik::win32
