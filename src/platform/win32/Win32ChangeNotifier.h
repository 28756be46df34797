#pragma once

#include "platform/ChangeNotifier.h"
#include "platform/ExceptionGuard.h"
#include "platform/win32/Win32Window.h"

#include <string>
#include <vector>

namespace quorvik::win32 {

// The system's notices of IPv4 and IPv6 address and interface changes, and a watch on the folder of the
// hosts file, all brought to the user-interface thread as messages to a hidden window: the
// system calls the address callbacks, and waits on the folder watch, on threads of its own, and
// they only post. What arrives is gathered in a ChangeBurst and handed on, once its settling time
// has passed, as one call for the burst. Where a notice cannot be had (a system without it), the one-second ticks
// still see every change, only later.
class Win32ChangeNotifier : public platform::IChangeNotifier, public Win32MessageTarget {
public:
    // hostsFolder: the folder of the hosts file; by default %SystemRoot%\System32\drivers\etc.
    // Without its window (the system could not make it) it tells nothing: the program then sees
    // a change at its next tick.
    explicit Win32ChangeNotifier(const platform::ExceptionGuard& guard, std::wstring hostsFolder = HostsFolder(),
                                 const Win32WindowMaker& maker = SystemWindowMaker());
    ~Win32ChangeNotifier();
    Win32ChangeNotifier(const Win32ChangeNotifier&) = delete;
    Win32ChangeNotifier& operator=(const Win32ChangeNotifier&) = delete;

    void Watch(Handler handler) override;

    // What the system's address notices call, from whichever thread they come on.
    void NoteFromAnyThread(const platform::SystemChanges& changes) const;

    static std::wstring HostsFolder();

    LRESULT OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept override;

private:
    void WatchAddresses();
    void WatchHostsFolder();
    bool ReadFolderNews();
    void Note(const platform::SystemChanges& changes);
    void HandOn();

    const platform::ExceptionGuard& guard_;
    std::wstring hostsFolder_;
    HWND window_ = nullptr;
    HANDLE addressNotices_ = nullptr;
    HANDLE interfaceNotices_ = nullptr;
    HANDLE folder_ = INVALID_HANDLE_VALUE;
    HANDLE folderEvent_ = nullptr;
    HANDLE folderWait_ = nullptr;
    OVERLAPPED folderRead_{};
    std::vector<DWORD> folderNews_; // DWORD-aligned, as the folder's change records must be
    platform::ChangeBurst burst_;
    Handler handler_;
};

} // namespace quorvik::win32
