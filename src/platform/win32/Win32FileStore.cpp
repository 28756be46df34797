#include "platform/win32/Win32FileStore.h"

#include "platform/win32/Win32Text.h"

#include <windows.h>

#include <string>

namespace quorvik::win32 {

namespace {

[[noreturn]] void ThrowReason(DWORD error) {
    throw platform::FileStoreError(SystemErrorText(error));
}

bool IsMissing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle_(handle) {}
    ~Handle() {
        if (Valid()) {
            CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    // Closing reports a write that the system could not finish, so the write path closes explicitly.
    bool Close() {
        const bool closed = CloseHandle(handle_) != 0;
        handle_ = INVALID_HANDLE_VALUE;
        return closed;
    }

private:
    HANDLE handle_;
};

// Others may read, write, rename or remove the file while Quorvik has it open: Quorvik's own
// reads must never make a replace by another program fail.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// FILE_FLAG_BACKUP_SEMANTICS lets a folder open as well, so that it can be told apart and refused.
HANDLE OpenExisting(const std::wstring& path, DWORD access) {
    return CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Nanoseconds since 1970, as the Linux build counts them (a FILETIME counts 100 ns since 1601).
std::int64_t UnixNanoseconds(const FILETIME& time) {
    const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
    return (static_cast<std::int64_t>(ticks) - kTicksFrom1601To1970) * 100;
}

BY_HANDLE_FILE_INFORMATION InformationOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) {
        ThrowReason(GetLastError());
    }
    return info;
}

platform::FileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
    platform::FileStamp stamp;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    stamp.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    stamp.modifiedNs = UnixNanoseconds(info.ftLastWriteTime);
    return stamp;
}

// A folder, a device ("CON", a pipe) is present but no settings file.
void RefuseIfNotRegular(HANDLE file, const BY_HANDLE_FILE_INFORMATION& info) {
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || GetFileType(file) != FILE_TYPE_DISK) {
        throw platform::FileStoreError(platform::kNotRegularReason);
    }
}

struct Place {
    std::wstring folder; // with its closing separator, or empty for the current folder
    std::wstring name;
};

Place SplitPath(const std::wstring& path) {
    const auto separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) {
        return {L"", path};
    }
    return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

std::wstring TempPrefix(const Place& place) {
    return L"." + place.name + L".";
}

std::wstring TempName(const Place& place, DWORD processId) {
    return TempPrefix(place) + std::to_wstring(processId) + L".tmp";
}

bool ProcessRuns(DWORD processId) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    if (process == nullptr) {
        // A process of another user cannot be opened, but runs.
        return GetLastError() == ERROR_ACCESS_DENIED;
    }
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

// A process that ended between creating its temporary file and moving it leaves the file behind;
// the next write removes those of processes that no longer run, so they never pile up.
void RemoveLeftoverTemps(const Place& place) {
    const std::wstring prefix = TempPrefix(place);
    const std::wstring suffix = L".tmp";
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((place.folder + prefix + L"*" + suffix).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::wstring_view name(found.cFileName);
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
            continue;
        }
        const auto digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.find_first_not_of(L"0123456789") != std::wstring_view::npos || digits.size() > 9) {
            continue;
        }
        const auto processId = static_cast<DWORD>(std::stoul(std::wstring(digits)));
        if (processId != GetCurrentProcessId() && !ProcessRuns(processId)) {
            DeleteFileW((place.folder + std::wstring(name)).c_str());
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

HANDLE CreateTemp(const std::wstring& tempPath) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        HANDLE file =
            CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            return file;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            ThrowReason(error);
        }
        // Our own name, left by an earlier process with the same id.
        DeleteFileW(tempPath.c_str());
    }
    ThrowReason(ERROR_FILE_EXISTS);
}

void WriteAll(HANDLE file, std::string_view contents) {
    while (!contents.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(file, contents.data(), chunk, &written, nullptr)) {
            ThrowReason(GetLastError());
        }
        contents.remove_prefix(written);
    }
}

std::optional<platform::FileStamp> StampAt(const std::wstring& path) {
    Handle file(OpenExisting(path, FILE_READ_ATTRIBUTES));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        if (IsMissing(error)) {
            return std::nullopt;
        }
        ThrowReason(error);
    }
    return StampOf(InformationOf(file.Get()));
}

// The last look before the new contents take the file's place.
void EnsureUnchanged(const std::wstring& path, const std::optional<platform::FileStamp>& base) {
    if (StampAt(path) != base) {
        throw platform::FileChangedError();
    }
}

std::string ReadRest(HANDLE file) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr)) {
            ThrowReason(GetLastError());
        }
        if (got == 0) {
            return bytes;
        }
        // The file may grow while it is read.
        if (bytes.size() + got > platform::kMaxFileBytes) {
            throw platform::FileStoreError(platform::kTooLargeReason);
        }
        bytes.append(buffer, got);
    }
}

void WriteAll(HANDLE file, std::string_view contents);

void Overwrite(HANDLE file, std::string_view contents) {
    if (SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        ThrowReason(GetLastError());
    }
    WriteAll(file, contents);
    if (!SetEndOfFile(file) || !FlushFileBuffers(file)) {
        ThrowReason(GetLastError());
    }
}

// For a file that the user may write in a folder that the user may not: no temporary file can be
// made beside it, so the whole new text goes over the old one. A write that fails (a full disk)
// puts the old text back, which fits where the new one did not.
platform::FileStamp ReplaceInPlace(const std::wstring& path, std::string_view contents,
                                   const std::optional<platform::FileStamp>& base) {
    Handle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.Valid()) {
        ThrowReason(GetLastError());
    }
    const BY_HANDLE_FILE_INFORMATION info = InformationOf(file.Get());
    RefuseIfNotRegular(file.Get(), info);
    if (!base || StampOf(info) != *base) {
        throw platform::FileChangedError();
    }
    const std::string old = ReadRest(file.Get());
    try {
        Overwrite(file.Get(), contents);
    } catch (const platform::FileStoreError&) {
        try {
            Overwrite(file.Get(), old);
        } catch (const platform::FileStoreError&) {
            // The first reason is the one that tells the user what to mend.
        }
        throw;
    }
    const platform::FileStamp stamp = StampOf(InformationOf(file.Get()));
    if (!file.Close()) {
        ThrowReason(GetLastError());
    }
    return stamp;
}

// What the new version keeps of the old file's attributes; read-only is refused before.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

} // namespace

bool Win32FileStore::IsSettled(const std::string& path, const platform::FileStamp& stamp) {
    // A file untouched for a second is taken as settled: an editor that writes bit by bit moves
    // the last-write time with every bit.
    constexpr std::int64_t kSettledAfterNs = 1'000'000'000;
    constexpr DWORD kMomentMs = 100;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    if (UnixNanoseconds(now) - stamp.modifiedNs >= kSettledAfterNs) {
        return true;
    }
    Sleep(kMomentMs);
    return StampAt(Utf8ToWide(path)) == stamp;
}

std::optional<platform::FileStamp> Win32FileStore::Stat(const std::string& path) {
    return StampAt(Utf8ToWide(path));
}

std::optional<platform::FileContents> Win32FileStore::Read(const std::string& path) {
    Handle file(OpenExisting(Utf8ToWide(path), GENERIC_READ));
    if (!file.Valid()) {
        const DWORD error = GetLastError();
        if (IsMissing(error)) {
            return std::nullopt;
        }
        ThrowReason(error);
    }
    const BY_HANDLE_FILE_INFORMATION info = InformationOf(file.Get());
    RefuseIfNotRegular(file.Get(), info);
    platform::FileContents contents;
    contents.stamp = StampOf(info);
    if (contents.stamp.size > platform::kMaxFileBytes) {
        throw platform::FileStoreError(platform::kTooLargeReason);
    }
    contents.bytes.reserve(static_cast<std::size_t>(contents.stamp.size));
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr)) {
            ThrowReason(GetLastError());
        }
        if (got == 0) {
            break;
        }
        // The file may grow while it is read.
        if (contents.bytes.size() + got > platform::kMaxFileBytes) {
            throw platform::FileStoreError(platform::kTooLargeReason);
        }
        contents.bytes.append(buffer, got);
    }
    return contents;
}

platform::FileStamp Win32FileStore::Replace(const std::string& utf8Path, std::string_view contents,
                                            const std::optional<platform::FileStamp>& base) {
    const std::wstring path = Utf8ToWide(utf8Path);
    const DWORD oldAttributes = GetFileAttributesW(path.c_str());
    const bool exists = oldAttributes != INVALID_FILE_ATTRIBUTES;
    if (!exists && !IsMissing(GetLastError())) {
        ThrowReason(GetLastError());
    }
    if (exists && (oldAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw platform::FileStoreError(platform::kNotRegularReason);
    }
    // The move would go through a folder that is open to us; a file that its owner made read-only
    // must stay unchanged all the same.
    if (exists && (oldAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ThrowReason(ERROR_ACCESS_DENIED);
    }
    const Place place = SplitPath(path);
    RemoveLeftoverTemps(place);
    const std::wstring tempPath = place.folder + TempName(place, GetCurrentProcessId());
    Handle file(CreateTemp(tempPath));
    if (!file.Valid()) {
        if (!exists) {
            ThrowReason(GetLastError());
        }
        return ReplaceInPlace(path, contents, base);
    }
    try {
        WriteAll(file.Get(), contents);
        if (!FlushFileBuffers(file.Get())) {
            ThrowReason(GetLastError());
        }
        // The move keeps the file's index, size and last-write time: this is the new version's stamp.
        const platform::FileStamp stamp = StampOf(InformationOf(file.Get()));
        if (!file.Close()) {
            ThrowReason(GetLastError());
        }
        if (exists && (oldAttributes & kKeptAttributes) != 0) {
            SetFileAttributesW(tempPath.c_str(), oldAttributes & kKeptAttributes);
        }
        EnsureUnchanged(path, base);
        if (!MoveFileExW(tempPath.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            ThrowReason(GetLastError());
        }
        return stamp;
    } catch (...) {
        if (file.Valid()) {
            file.Close();
        }
        DeleteFileW(tempPath.c_str());
        throw;
    }
}

} // namespace quorvik::win32
