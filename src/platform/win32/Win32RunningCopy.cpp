#include "platform/win32/Win32RunningCopy.h"

#include "platform/win32/Win32ErrorText.h"
#include "platform/win32/Win32Text.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace quorvik::win32 {

namespace {

// Sent by a later start; the copy answers with kAnswer, which nothing else would.
constexpr UINT kShowRequest = WM_APP + 0x51;
// Posted to itself: the request carried out from the message loop, after the sender has its answer.
constexpr UINT kShowNow = WM_APP + 0x52;
constexpr LRESULT kAnswer = 0x51564B31;
// How long a later start waits for the copy to take one request: it answers at once unless hung.
constexpr UINT kAnswerWithinMs = 2000;

std::wstring FullPath(const std::wstring& path) {
    const DWORD length = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (length == 0) {
        return path;
    }
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(path.c_str(), length, full.data(), nullptr);
    full.resize(written < length ? written : 0);
    return full.empty() ? path : full;
}

// The user that a token stands for, as its security identifier's bytes.
std::vector<unsigned char> TokenUser(HANDLE token) {
    DWORD size = 0;
    GetTokenInformation(token, ::TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token, ::TokenUser, buffer.data(), size, &size)) {
        return {};
    }
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

std::vector<unsigned char> ProcessUser(HANDLE process) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) {
        return {};
    }
    std::vector<unsigned char> user = TokenUser(token);
    CloseHandle(token);
    return user;
}

// A window of another user's program that bears the name must not be taken for the copy.
bool RunsAsThisUser(DWORD processId) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processId);
    if (!process) {
        return false;
    }
    const std::vector<unsigned char> theirs = ProcessUser(process);
    CloseHandle(process);
    const std::vector<unsigned char> ours = ProcessUser(GetCurrentProcess());
    return !ours.empty() && theirs == ours;
}

} // namespace

Win32RunningCopy::Win32RunningCopy(const platform::ExceptionGuard& guard, const Win32WindowMaker& maker)
    : guard_(guard), maker_(maker) {}

Win32RunningCopy::~Win32RunningCopy() {
    if (channel_) {
        DestroyWindow(channel_);
    }
    if (mutex_) {
        CloseHandle(mutex_);
    }
}

std::string Win32RunningCopy::NameFor(const std::string& settingsPath) {
    // Windows compares paths without regard to letter case: the same file reached as C:\QUORVIK
    // and c:\Quorvik is one copy.
    std::wstring path = FullPath(Utf8ToWide(settingsPath));
    CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    std::uint64_t hash = 14695981039346656037ull;
    for (const wchar_t unit : path) {
        hash = (hash ^ static_cast<std::uint16_t>(unit)) * 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "Quorvik-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

Win32RunningCopy::Hold Win32RunningCopy::Take(const std::string& settingsPath) {
    name_ = NameFor(settingsPath);
    // The session's own namespace: another user's session has copies of its own.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, ("Local\\" + name_).c_str());
    if (!mutex) {
        unavailableReason_ = "Cannot make its mutex: " + SystemErrorText(GetLastError());
        return Hold::Unavailable;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return Hold::HeldElsewhere;
    }
    // A message-only window, found by its name among the session's message-only windows.
    channel_ = CreateTargetWindow(WindowKind::Hidden, *this, 0, 0, name_.c_str(), 0, 0, 0, 0, HWND_MESSAGE, maker_);
    if (!channel_) {
        // Not held without a channel: a later start would wait for an answer in vain.
        unavailableReason_ = "Cannot make its window: " + SystemErrorText(GetLastError());
        CloseHandle(mutex);
        return Hold::Unavailable;
    }
    mutex_ = mutex;
    return Hold::Taken;
}

Win32RunningCopy::Knock Win32RunningCopy::AskHolderToShow() {
    HWND holder = FindWindowExA(HWND_MESSAGE, nullptr, nullptr, name_.c_str());
    if (!holder) {
        return Knock::NoOneListens;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(holder, &processId);
    if (processId == 0 || !RunsAsThisUser(processId)) {
        return Knock::Refused;
    }
    // Windows lets only the program the user is working with take the foreground; this start is
    // that program and hands the right on, so that the copy's window comes to the front, active.
    AllowSetForegroundWindow(processId);
    DWORD_PTR reply = 0;
    if (!SendMessageTimeoutA(holder, kShowRequest, 0, 0, SMTO_ABORTIFHUNG, kAnswerWithinMs, &reply)) {
        return Knock::Refused;
    }
    return static_cast<LRESULT>(reply) == kAnswer ? Knock::Answered : Knock::Refused;
}

void Win32RunningCopy::OnShowRequest(std::function<void()> handler) {
    handler_ = std::move(handler);
    if (pending_ && handler_ && channel_) {
        PostMessageA(channel_, kShowNow, 0, 0);
    }
}

LRESULT Win32RunningCopy::OnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (window == channel_ && message == kShowRequest) {
        PostMessageA(channel_, kShowNow, 0, 0);
        return kAnswer;
    }
    if (window == channel_ && message == kShowNow) {
        if (!handler_) {
            pending_ = true;
            return 0;
        }
        pending_ = false;
        const std::function<void()> handler = handler_;
        guard_.Run(handler);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace quorvik::win32
