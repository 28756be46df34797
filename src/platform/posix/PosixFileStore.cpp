#include "platform/posix/PosixFileStore.h"

#include "platform/posix/PosixDescriptor.h"
#include "platform/posix/PosixFileWriting.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace quorvik::posix {

namespace {

[[noreturn]] void ThrowReason(int error) {
    throw platform::FileStoreError(std::strerror(error));
}

bool IsMissing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

platform::FileEntry EntryOf(const struct stat& info) {
    platform::FileEntry entry;
    entry.stamp.device = static_cast<std::uint64_t>(info.st_dev);
    entry.stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    entry.stamp.size = static_cast<std::uint64_t>(info.st_size);
    entry.stamp.modifiedNs = Nanoseconds(info.st_mtim);
    entry.regular = S_ISREG(info.st_mode);
    return entry;
}

class OpenFile : public platform::IOpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}

    platform::FileEntry Look() override { return EntryOf(Info()); }

    std::size_t Read(char* buffer, std::size_t size) override {
        for (;;) {
            const ssize_t got = ::read(fd_.Get(), buffer, size);
            if (got >= 0) {
                return static_cast<std::size_t>(got);
            }
            if (errno != EINTR) {
                ThrowReason(errno);
            }
        }
    }

    void WriteWhole(std::string_view contents) override {
        std::size_t done = 0;
        while (done < contents.size()) {
            const ssize_t written =
                ::pwrite(fd_.Get(), contents.data() + done, contents.size() - done, static_cast<off_t>(done));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written < 0) {
                ThrowReason(errno);
            }
            done += static_cast<std::size_t>(written);
        }
        if (::ftruncate(fd_.Get(), static_cast<off_t>(contents.size())) != 0) {
            ThrowReason(errno);
        }
    }

    void Sync() override {
        if (::fsync(fd_.Get()) != 0) {
            ThrowReason(errno);
        }
    }

    // The owner too, where the system allows it: root writing a user's file leaves it the user's.
    void TakeAttributesOf(const std::string& path) override {
        struct stat old {};
        if (::stat(path.c_str(), &old) != 0) {
            return;
        }
        if (::fchmod(fd_.Get(), old.st_mode & 07777) != 0) {
            ThrowReason(errno);
        }
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            [[maybe_unused]] int ignored = ::fchown(fd_.Get(), old.st_uid, old.st_gid);
        }
    }

    void Close() override {
        if (fd_.Close() != 0) {
            ThrowReason(errno);
        }
    }

private:
    struct stat Info() {
        struct stat info {};
        if (::fstat(fd_.Get(), &info) != 0) {
            ThrowReason(errno);
        }
        return info;
    }

    PosixDescriptor fd_;
};

class LocalFileSystem : public platform::IFileSystem {
public:
    std::string_view Separators() const override { return "/"; }

    std::optional<platform::FileEntry> Look(const std::string& path) override {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            if (IsMissing(errno)) {
                return std::nullopt;
            }
            ThrowReason(errno);
        }
        return EntryOf(info);
    }

    std::string ResolveLinks(const std::string& path) override {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return path;
        }
        char* resolved = ::realpath(path.c_str(), nullptr);
        if (resolved == nullptr) {
            return path;
        }
        std::string target(resolved);
        std::free(resolved);
        return target;
    }

    void EnsureWritable(const std::string& path) override {
        if (::access(path.c_str(), W_OK) != 0) {
            ThrowReason(errno);
        }
    }

    std::unique_ptr<platform::IOpenFile> OpenToRead(const std::string& path) override {
        // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            if (IsMissing(errno)) {
                return nullptr;
            }
            ThrowReason(errno);
        }
        return std::make_unique<OpenFile>(fd);
    }

    std::unique_ptr<platform::IOpenFile> OpenToRewrite(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            ThrowReason(errno);
        }
        return std::make_unique<OpenFile>(fd);
    }

    std::unique_ptr<platform::IOpenFile> CreateNew(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            return std::make_unique<OpenFile>(fd);
        }
        const int error = errno;
        if (error == EEXIST) {
            throw platform::NameTakenError(std::strerror(error));
        }
        if (error == EACCES || error == EPERM) {
            throw platform::FolderRefusedError(std::strerror(error));
        }
        ThrowReason(error);
    }

    void RenameOver(const std::string& from, const std::string& to) override {
        if (::rename(from.c_str(), to.c_str()) != 0) {
            ThrowReason(errno);
        }
        SyncFolder(SplitPath(to).folder);
    }

    void AppendTo(const std::string& path, std::string_view bytes) override {
        // O_NONBLOCK: a FIFO in the file's place must not hold the program up; it is refused below.
        PosixDescriptor fd(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600));
        if (fd.Get() < 0) {
            ThrowReason(errno);
        }
        struct stat info {};
        if (::fstat(fd.Get(), &info) != 0) {
            ThrowReason(errno);
        }
        if (!S_ISREG(info.st_mode)) {
            throw platform::FileStoreError(platform::kNotRegularReason);
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t written = ::write(fd.Get(), bytes.data() + done, bytes.size() - done);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written < 0) {
                ThrowReason(errno);
            }
            done += static_cast<std::size_t>(written);
        }
        if (fd.Close() != 0) {
            ThrowReason(errno);
        }
    }

    void Remove(const std::string& path) noexcept override { ::unlink(path.c_str()); }

    std::vector<std::string> NamesIn(const std::string& folder, const std::string& prefix) override {
        std::vector<std::string> names;
        DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
        if (listing == nullptr) {
            return names;
        }
        while (const dirent* entry = ::readdir(listing)) {
            std::string_view name(entry->d_name);
            if (name.starts_with(prefix)) {
                names.emplace_back(name);
            }
        }
        ::closedir(listing);
        return names;
    }

    std::uint64_t OwnProcessId() override { return static_cast<std::uint64_t>(::getpid()); }

    bool ProcessRuns(std::uint64_t processId) override {
        return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno != ESRCH;
    }

    std::int64_t NowNs() override {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return Nanoseconds(now);
    }

    void Pause(std::chrono::milliseconds moment) override {
        const timespec pause{static_cast<time_t>(moment.count() / 1000),
                             static_cast<long>(moment.count() % 1000) * 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
};

} // namespace

PosixFileStore::PosixFileStore() : SystemFileStore(std::make_unique<LocalFileSystem>()) {}

} // namespace quorvik::posix
