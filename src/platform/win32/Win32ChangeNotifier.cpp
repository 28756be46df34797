#include "platform/win32/Win32ChangeNotifier.h"

#include <winsock2.h>
#include <ws2ipdef.h>

#include <windows.h>

#include <iphlpapi.h>
#include <netioapi.h>

#include <cwchar>

namespace quorvik::win32 {

namespace {

constexpr UINT kNews = WM_APP + 0x61;            // wParam: which kind of change
constexpr UINT kHostsFolderNews = WM_APP + 0x62; // the folder watch has something to read
constexpr UINT_PTR kSettleTimer = 1;
constexpr WPARAM kInterfaceNews = 1;
constexpr WPARAM kHostFileNews = 2;
constexpr DWORD kFolderNewsBytes = 16 * 1024;

// What makes the hosts file another: written, replaced, created, removed or renamed.
constexpr DWORD kFolderChanges = FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

void CALLBACK AddressChanged(PVOID context, PMIB_UNICASTIPADDRESS_ROW, MIB_NOTIFICATION_TYPE) {
    static_cast<const Win32ChangeNotifier*>(context)->NoteFromAnyThread({.interfaces = true});
}

void CALLBACK InterfaceChanged(PVOID context, PMIB_IPINTERFACE_ROW, MIB_NOTIFICATION_TYPE) {
    static_cast<const Win32ChangeNotifier*>(context)->NoteFromAnyThread({.interfaces = true});
}

void CALLBACK FolderReadDone(PVOID context, BOOLEAN) {
    PostMessageA(static_cast<HWND>(context), kHostsFolderNews, 0, 0);
}

bool IsHostsFile(const FILE_NOTIFY_INFORMATION& entry) {
    const std::size_t length = entry.FileNameLength / sizeof(wchar_t);
    return length == 5 && CompareStringOrdinal(entry.FileName, 5, L"hosts", 5, TRUE) == CSTR_EQUAL;
}

} // namespace

std::wstring Win32ChangeNotifier::HostsFolder() {
    wchar_t root[MAX_PATH] = {};
    const UINT length = GetSystemWindowsDirectoryW(root, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return {};
    }
    return std::wstring(root, length) + L"\\System32\\drivers\\etc";
}

Win32ChangeNotifier::Win32ChangeNotifier(const platform::ExceptionGuard& guard, std::wstring hostsFolder,
                                         const Win32WindowMaker& maker)
    : guard_(guard), hostsFolder_(std::move(hostsFolder)) {
    window_ = CreateHiddenWindow(*this, maker);
    if (!window_) {
        return;
    }
    WatchAddresses();
    WatchHostsFolder();
}

Win32ChangeNotifier::~Win32ChangeNotifier() {
    // Each of these waits until a callback that is running has returned, so none outlives this.
    if (addressNotices_) {
        CancelMibChangeNotify2(addressNotices_);
    }
    if (interfaceNotices_) {
        CancelMibChangeNotify2(interfaceNotices_);
    }
    if (folderWait_) {
        UnregisterWaitEx(folderWait_, INVALID_HANDLE_VALUE);
    }
    if (folder_ != INVALID_HANDLE_VALUE) {
        CancelIoEx(folder_, &folderRead_);
        DWORD ignored = 0;
        GetOverlappedResult(folder_, &folderRead_, &ignored, TRUE);
        CloseHandle(folder_);
    }
    if (folderEvent_) {
        CloseHandle(folderEvent_);
    }
    if (window_) {
        DestroyWindow(window_);
    }
}

void Win32ChangeNotifier::WatchAddresses() {
    // Both families: an IPv6 address that comes, goes or turns deprecated is news as an IPv4 one
    // is. Failures leave that notice out: the ticks still see the change.
    if (NotifyUnicastIpAddressChange(AF_UNSPEC, AddressChanged, this, FALSE, &addressNotices_) != NO_ERROR) {
        addressNotices_ = nullptr;
    }
    if (NotifyIpInterfaceChange(AF_UNSPEC, InterfaceChanged, this, FALSE, &interfaceNotices_) != NO_ERROR) {
        interfaceNotices_ = nullptr;
    }
}

void Win32ChangeNotifier::WatchHostsFolder() {
    if (hostsFolder_.empty()) {
        return;
    }
    // The folder rather than the file: an editor that saves by replacing the file gives a new one,
    // which a watch on the old one would never see.
    folder_ =
        CreateFileW(hostsFolder_.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OVERLAPPED, nullptr);
    folderEvent_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    folderNews_.resize(kFolderNewsBytes / sizeof(DWORD));
    if (folder_ == INVALID_HANDLE_VALUE || !folderEvent_ ||
        !RegisterWaitForSingleObject(&folderWait_, folderEvent_, FolderReadDone, window_, INFINITE,
                                     WT_EXECUTEINWAITTHREAD)) {
        folderWait_ = nullptr;
        return;
    }
    ReadFolderNews();
}

// Asks for the folder's next changes; the event is set when they have come.
bool Win32ChangeNotifier::ReadFolderNews() {
    folderRead_ = OVERLAPPED{};
    folderRead_.hEvent = folderEvent_;
    return ReadDirectoryChangesW(folder_, folderNews_.data(), kFolderNewsBytes, FALSE, kFolderChanges, nullptr,
                                 &folderRead_, nullptr) != FALSE;
}

void Win32ChangeNotifier::NoteFromAnyThread(const platform::SystemChanges& changes) const {
    const WPARAM kinds = (changes.interfaces ? kInterfaceNews : 0) | (changes.hostFiles ? kHostFileNews : 0);
    if (kinds != 0) {
        PostMessageA(window_, kNews, kinds, 0);
    }
}

void Win32ChangeNotifier::Watch(Handler handler) {
    handler_ = std::move(handler);
}

void Win32ChangeNotifier::Note(const platform::SystemChanges& changes) {
    if (burst_.Add(changes)) {
        SetTimer(window_, kSettleTimer, platform::ChangeBurst::kSettleMilliseconds, nullptr);
    }
}

void Win32ChangeNotifier::HandOn() {
    KillTimer(window_, kSettleTimer);
    const platform::SystemChanges changes = burst_.Take();
    if (handler_) {
        const Handler handler = handler_;
        guard_.Run([&] { handler(changes); });
    }
}

LRESULT Win32ChangeNotifier::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (window != window_) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    switch (message) {
    case kNews:
        Note({.interfaces = (wParam & kInterfaceNews) != 0, .hostFiles = (wParam & kHostFileNews) != 0});
        return 0;
    case kHostsFolderNews: {
        DWORD bytes = 0;
        if (!GetOverlappedResult(folder_, &folderRead_, &bytes, FALSE)) {
            if (GetLastError() != ERROR_NOTIFY_ENUM_DIR) {
                // The folder cannot be watched any more (removed, or its volume gone): the ticks
                // still see the file.
                return 0;
            }
            bytes = 0;
        }
        // No records: more changed than the buffer holds, the hosts file perhaps among them.
        bool hosts = bytes == 0;
        const auto* base = reinterpret_cast<const unsigned char*>(folderNews_.data());
        for (DWORD offset = 0; bytes != 0 && offset < bytes;) {
            const auto& entry = *reinterpret_cast<const FILE_NOTIFY_INFORMATION*>(base + offset);
            hosts = hosts || IsHostsFile(entry);
            if (entry.NextEntryOffset == 0) {
                break;
            }
            offset += entry.NextEntryOffset;
        }
        ReadFolderNews();
        if (hosts) {
            Note({.hostFiles = true});
        }
        return 0;
    }
    case WM_TIMER:
        if (wParam == kSettleTimer) {
            HandOn();
        }
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace quorvik::win32
