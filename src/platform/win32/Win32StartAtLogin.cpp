#include "platform/win32/Win32StartAtLogin.h"

#include "platform/win32/Win32ErrorText.h"

#include <windows.h>

#include <vector>

namespace quorvik::win32 {

namespace {

std::wstring ThisExecutable() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            return std::wstring(path.data(), length);
        }
        path.resize(path.size() * 2);
    }
}

platform::IStartAtLogin::Outcome Failed(const char* what, LONG error) {
    return {false, std::string(what) + ": " + SystemErrorText(static_cast<unsigned long>(error))};
}

} // namespace

Win32StartAtLogin::Win32StartAtLogin(std::wstring executable)
    : executable_(executable.empty() ? ThisExecutable() : std::move(executable)) {}

bool Win32StartAtLogin::IsOn() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    const bool present = RegQueryValueExW(key, kValueName, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
    RegCloseKey(key);
    return present;
}

platform::IStartAtLogin::Outcome Win32StartAtLogin::Turn(bool on) {
    HKEY key = nullptr;
    if (!on) {
        const LONG opened = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_SET_VALUE, &key);
        if (opened == ERROR_FILE_NOT_FOUND) {
            return {};
        }
        if (opened != ERROR_SUCCESS) {
            return Failed("the Run key could not be opened", opened);
        }
        const LONG deleted = RegDeleteValueW(key, kValueName);
        RegCloseKey(key);
        return deleted == ERROR_SUCCESS || deleted == ERROR_FILE_NOT_FOUND
                   ? Outcome{}
                   : Failed("the Run value could not be deleted", deleted);
    }
    if (executable_.empty()) {
        return {false, "the program's own path is not known"};
    }
    const LONG created =
        RegCreateKeyExW(HKEY_CURRENT_USER, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    if (created != ERROR_SUCCESS) {
        return Failed("the Run key could not be opened", created);
    }
    const std::wstring command = Command();
    const LONG set = RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                    static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
    return set == ERROR_SUCCESS ? Outcome{} : Failed("the Run value could not be written", set);
}

} // namespace quorvik::win32
