/*
 * Converts UTF-8 paths to wide strings before each system call and turns names found on disk back
 * into UTF-8. The handles are opened and closed inside one function, so the helpers share no state
 * and need no order of calls.
 */
#include "Win32Files.h"

#include "platform/win32/Win32Text.h"

#include <windows.h>

#include <stdexcept>

namespace quorvik::test {

using win32::Utf8ToWide;
using win32::WideToUtf8;

WideNamedFolder::WideNamedFolder() {
    const std::wstring folder = Utf8ToWide(base_.Path()) + L"\\quorvik-\u03b1\u0436\u00df";
    if (!CreateDirectoryW(folder.c_str(), nullptr)) {
        throw std::runtime_error("cannot make the folder: error " + std::to_string(GetLastError()));
    }
    path_ = WideToUtf8(folder);
}

std::string ReadWhole(const std::string& path) {
    HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot open " + path);
    }
    std::string bytes;
    char buffer[4096];
    DWORD got = 0;
    // At the end of the file a read succeeds with zero bytes, so 5000 bytes take reads of 4096,
    // 904 and 0.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        bytes.append(buffer, got);
    }
    CloseHandle(file);
    return bytes;
}

void WriteWhole(const std::string& path, const std::string& bytes) {
    // An existing file is emptied first, and nobody else can open it until the handle is closed.
    HANDLE file = CreateFileW(Utf8ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot create " + path);
    }
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

bool Exists(const std::string& path) {
    // True for a folder as well as a file.
    return GetFileAttributesW(Utf8ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found{};
    // The first entry is already in found, hence the test at the loop's end.
    HANDLE search = FindFirstFileW((Utf8ToWide(folder) + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") {
            names.push_back(WideToUtf8(name));
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return names;
}

} // namespace quorvik::test
