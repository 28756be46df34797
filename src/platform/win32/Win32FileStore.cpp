#include "platform/win32/Win32FileStore.h"

#include "platform/win32/Win32ErrorText.h"
#include "platform/win32/Win32Text.h"

#include <windows.h>

#include <algorithm>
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

// Nanoseconds since 1970, as file stamps count them (a FILETIME counts 100 ns since 1601).
std::int64_t UnixNanoseconds(const FILETIME& time) {
    const std::uint64_t ticks = (std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
    constexpr std::int64_t kTicksFrom1601To1970 = 116444736000000000;
    return (static_cast<std::int64_t>(ticks) - kTicksFrom1601To1970) * 100;
}

// A folder, a device ("CON", a pipe) is present but no regular file.
platform::FileEntry EntryOf(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info)) {
        ThrowReason(GetLastError());
    }
    platform::FileEntry entry;
    entry.stamp.device = info.dwVolumeSerialNumber;
    entry.stamp.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    entry.stamp.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    entry.stamp.modifiedNs = UnixNanoseconds(info.ftLastWriteTime);
    entry.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && GetFileType(file) == FILE_TYPE_DISK;
    return entry;
}

// What a new version keeps of the old file's attributes; a read-only file is refused before.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

class OpenFile : public platform::IOpenFile {
public:
    OpenFile(HANDLE handle, std::wstring path) : handle_(handle), path_(std::move(path)) {}

    platform::FileEntry Look() override { return EntryOf(handle_.Get()); }

    std::size_t Read(char* buffer, std::size_t size) override {
        DWORD got = 0;
        if (!ReadFile(handle_.Get(), buffer, static_cast<DWORD>(std::min<std::size_t>(size, 1u << 20)), &got,
                      nullptr)) {
            ThrowReason(GetLastError());
        }
        return got;
    }

    void WriteWhole(std::string_view contents) override {
        if (SetFilePointer(handle_.Get(), 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
            ThrowReason(GetLastError());
        }
        while (!contents.empty()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(contents.size(), 1u << 20));
            DWORD written = 0;
            if (!WriteFile(handle_.Get(), contents.data(), chunk, &written, nullptr)) {
                ThrowReason(GetLastError());
            }
            contents.remove_prefix(written);
        }
        if (!SetEndOfFile(handle_.Get())) {
            ThrowReason(GetLastError());
        }
    }

    void Sync() override {
        if (!FlushFileBuffers(handle_.Get())) {
            ThrowReason(GetLastError());
        }
    }

    // Set by name once the file is closed: the new file is open to no one else until then.
    void TakeAttributesOf(const std::string& path) override {
        const DWORD old = GetFileAttributesW(Utf8ToWide(path).c_str());
        keptAttributes_ = old == INVALID_FILE_ATTRIBUTES ? 0 : old & kKeptAttributes;
    }

    void Close() override {
        if (!handle_.Close()) {
            ThrowReason(GetLastError());
        }
        if (keptAttributes_ != 0) {
            SetFileAttributesW(path_.c_str(), keptAttributes_);
        }
    }

private:
    Handle handle_;
    std::wstring path_;
    DWORD keptAttributes_ = 0;
};

class Win32FileSystem : public platform::IFileSystem {
public:
    std::string_view Separators() const override { return "\\/"; }

    std::optional<platform::FileEntry> Look(const std::string& path) override {
        Handle file(OpenExisting(Utf8ToWide(path), FILE_READ_ATTRIBUTES));
        if (!file.Valid()) {
            const DWORD error = GetLastError();
            if (IsMissing(error)) {
                return std::nullopt;
            }
            ThrowReason(error);
        }
        return EntryOf(file.Get());
    }

    std::string ResolveLinks(const std::string& path) override { return path; }

    // The read-only attribute, which a move over the file would pass by.
    void EnsureWritable(const std::string& path) override {
        const DWORD attributes = GetFileAttributesW(Utf8ToWide(path).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            ThrowReason(ERROR_ACCESS_DENIED);
        }
    }

    std::unique_ptr<platform::IOpenFile> OpenToRead(const std::string& path) override {
        std::wstring wide = Utf8ToWide(path);
        HANDLE file = OpenExisting(wide, GENERIC_READ);
        if (file == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            if (IsMissing(error)) {
                return nullptr;
            }
            ThrowReason(error);
        }
        return std::make_unique<OpenFile>(file, std::move(wide));
    }

    std::unique_ptr<platform::IOpenFile> OpenToRewrite(const std::string& path) override {
        std::wstring wide = Utf8ToWide(path);
        HANDLE file =
            CreateFileW(wide.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            ThrowReason(GetLastError());
        }
        return std::make_unique<OpenFile>(file, std::move(wide));
    }

    std::unique_ptr<platform::IOpenFile> CreateNew(const std::string& path) override {
        std::wstring wide = Utf8ToWide(path);
        HANDLE file = CreateFileW(wide.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            return std::make_unique<OpenFile>(file, std::move(wide));
        }
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) {
            throw platform::NameTakenError(SystemErrorText(error));
        }
        if (error == ERROR_ACCESS_DENIED) {
            throw platform::FolderRefusedError(SystemErrorText(error));
        }
        ThrowReason(error);
    }

    void RenameOver(const std::string& from, const std::string& to) override {
        if (!MoveFileExW(Utf8ToWide(from).c_str(), Utf8ToWide(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            ThrowReason(GetLastError());
        }
    }

    void AppendTo(const std::string& path, std::string_view bytes) override {
        // FILE_APPEND_DATA alone: every write goes to the end, wherever others have written.
        Handle file(CreateFileW(Utf8ToWide(path).c_str(), FILE_APPEND_DATA, kShareAll, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.Valid()) {
            ThrowReason(GetLastError());
        }
        if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
            throw platform::FileStoreError(platform::kNotRegularReason);
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
            DWORD written = 0;
            if (!WriteFile(file.Get(), bytes.data() + done, chunk, &written, nullptr)) {
                ThrowReason(GetLastError());
            }
            if (written == 0) {
                ThrowReason(ERROR_WRITE_FAULT);
            }
            done += written;
        }
        if (!file.Close()) {
            ThrowReason(GetLastError());
        }
    }

    void Remove(const std::string& path) noexcept override { DeleteFileW(Utf8ToWide(path).c_str()); }

    std::vector<std::string> NamesIn(const std::string& folder, const std::string& prefix) override {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW(Utf8ToWide(folder + prefix + "*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            return names;
        }
        do {
            names.push_back(WideToUtf8(found.cFileName));
        } while (FindNextFileW(search, &found));
        FindClose(search);
        return names;
    }

    std::uint64_t OwnProcessId() override { return GetCurrentProcessId(); }

    bool ProcessRuns(std::uint64_t processId) override {
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
        if (process == nullptr) {
            // A process of another user cannot be opened, but runs.
            return GetLastError() == ERROR_ACCESS_DENIED;
        }
        const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
        CloseHandle(process);
        return running;
    }

    std::int64_t NowNs() override {
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        return UnixNanoseconds(now);
    }

    void Pause(std::chrono::milliseconds moment) override { Sleep(static_cast<DWORD>(moment.count())); }
};

} // namespace

Win32FileStore::Win32FileStore() : SystemFileStore(std::make_unique<Win32FileSystem>()) {}

} // namespace quorvik::win32
