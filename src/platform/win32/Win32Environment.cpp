#include "platform/win32/Win32Environment.h"

#include "platform/win32/Win32Text.h"

#include <windows.h>

#include <shlobj.h>

#include <vector>

namespace quorvik::win32 {

namespace {

// Upper case with one kind of separator and none at the end, so that names compare as the file
// system compares them.
std::wstring Comparable(std::wstring path) {
    for (wchar_t& each : path) {
        each = each == L'/' ? L'\\' : each;
    }
    while (!path.empty() && path.back() == L'\\') {
        path.pop_back();
    }
    CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
    return path;
}

bool IsWithin(const std::wstring& path, const std::wstring& folder) {
    return !folder.empty() && path.starts_with(folder) &&
           (path.size() == folder.size() || path[folder.size()] == L'\\');
}

// The machine's program and system folders. A 32-bit program on 64-bit Windows is told
// "Program Files (x86)" for both program folders; only the environment names the other one.
std::vector<std::wstring> SystemFolders() {
    std::vector<std::wstring> folders;
    for (int id : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILESX86, CSIDL_WINDOWS}) {
        wchar_t folder[MAX_PATH] = {};
        if (SUCCEEDED(SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, folder))) {
            folders.push_back(Comparable(folder));
        }
    }
    wchar_t native[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"ProgramW6432", native, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
        folders.push_back(Comparable(native));
    }
    return folders;
}

} // namespace

std::string Win32Environment::ExecutablePath() {
    // The path may be longer than MAX_PATH; the call says so by filling the buffer to the end.
    for (DWORD size = MAX_PATH; size <= 32768; size *= 2) {
        std::vector<wchar_t> buffer(size);
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) {
            return {};
        }
        if (length < size) {
            return WideToUtf8(std::wstring_view(buffer.data(), length));
        }
    }
    return {};
}

std::string Win32Environment::UserSettingsFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)) || folder[0] == L'\0') {
        return {};
    }
    return WideToUtf8(folder) + "\\Quorvik";
}

bool Win32Environment::IsSystemFolder(const std::string& folder) {
    const std::wstring path = Comparable(Utf8ToWide(folder));
    for (const std::wstring& system : SystemFolders()) {
        if (IsWithin(path, system)) {
            return true;
        }
    }
    return false;
}

bool Win32Environment::Exists(const std::string& path) {
    return GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool Win32Environment::CanWriteIn(const std::string& folder) {
    std::wstring probe = Utf8ToWide(folder);
    if (!probe.empty() && probe.back() != L'\\' && probe.back() != L'/') {
        probe += L'\\';
    }
    probe += L".quorvik-probe." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

bool Win32Environment::MakePrivateFolder(const std::string& folder) {
    const std::wstring path = Utf8ToWide(folder);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    const auto separator = path.find_last_of(L"\\/");
    // A drive ("C:") or the root of a share ends the climb.
    if (separator != std::wstring::npos && separator > 0 && path[separator - 1] != L':' &&
        !MakePrivateFolder(WideToUtf8(path.substr(0, separator)))) {
        return false;
    }
    return CreateDirectoryW(path.c_str(), nullptr) != 0 || GetLastError() == ERROR_ALREADY_EXISTS;
}

} // namespace quorvik::win32
