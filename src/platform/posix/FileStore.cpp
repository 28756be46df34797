#include "platform/posix/FileStore.h"

#include "platform/posix/Descriptor.h"
#include "platform/posix/FileWriting.h"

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

platform::FileStamp StampOf(const struct stat& info) {
    platform::FileStamp stamp;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
    return stamp;
}

std::string TempPrefix(const PathParts& place) {
    return "." + place.name + ".";
}

std::string TempName(const PathParts& place, pid_t pid) {
    return TempPrefix(place) + std::to_string(pid) + ".tmp";
}

// A process killed between creating its temporary file and renaming it leaves the file behind;
// the next write removes those of processes that no longer run, so they never pile up.
void RemoveLeftoverTemps(const PathParts& place) {
    DIR* folder = ::opendir(place.folder.c_str());
    if (folder == nullptr) {
        return;
    }
    const std::string prefix = TempPrefix(place);
    const std::string suffix = ".tmp";
    while (dirent* entry = ::readdir(folder)) {
        std::string_view name(entry->d_name);
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
            continue;
        }
        auto digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (digits.find_first_not_of("0123456789") != std::string_view::npos || digits.size() > 9) {
            continue;
        }
        pid_t pid = static_cast<pid_t>(std::stol(std::string(digits)));
        if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH) {
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
        }
    }
    ::closedir(folder);
}

bool IsFolderRefusal(int error) {
    return error == EACCES || error == EPERM;
}

// -1 when the folder refuses new files (errno tells why); throws for any other failure.
int CreateTemp(const std::string& tempPath) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            return fd;
        }
        if (IsFolderRefusal(errno)) {
            return -1;
        }
        if (errno != EEXIST) {
            ThrowReason(errno);
        }
        // Our own name, left by an earlier process with the same id.
        ::unlink(tempPath.c_str());
    }
    ThrowReason(EEXIST);
}

// The new file takes the old one's permissions and, where the system allows it, its owner.
void CopyAttributes(int fd, const struct stat& old) {
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        ThrowReason(errno);
    }
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
        [[maybe_unused]] int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
}

// A settings file that is a link to one kept elsewhere stays a link: the file it points to is the
// one replaced.
std::string ThroughLinks(const std::string& path) {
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

std::optional<platform::FileStamp> StampAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        ThrowReason(errno);
    }
    return StampOf(info);
}

// The last look before the new contents take the file's place.
void EnsureUnchanged(const std::string& path, const std::optional<platform::FileStamp>& base) {
    if (StampAt(path) != base) {
        throw platform::FileChangedError();
    }
}

std::string ReadAllAt(int fd, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        ssize_t got = ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            ThrowReason(errno);
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

void WriteAllAt(int fd, std::string_view contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        ssize_t written = ::pwrite(fd, contents.data() + done, contents.size() - done, static_cast<off_t>(done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            ThrowReason(errno);
        }
        done += static_cast<std::size_t>(written);
    }
}

void Overwrite(int fd, std::string_view contents) {
    WriteAllAt(fd, contents);
    if (::ftruncate(fd, static_cast<off_t>(contents.size())) != 0) {
        ThrowReason(errno);
    }
    if (::fsync(fd) != 0) {
        ThrowReason(errno);
    }
}

// For a file that the user may write in a folder that the user may not: no temporary file can be
// made beside it, so the whole new text goes over the old one. A write that fails (a full disk, a
// size limit) puts the old text back, which fits where the new one did not.
platform::FileStamp ReplaceInPlace(const std::string& path, std::string_view contents,
                                   const std::optional<platform::FileStamp>& base) {
    Descriptor fd(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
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
    if (!base || StampOf(info) != *base) {
        throw platform::FileChangedError();
    }
    const std::string old = ReadAllAt(fd.Get(), static_cast<std::size_t>(info.st_size));
    try {
        Overwrite(fd.Get(), contents);
    } catch (const platform::FileStoreError&) {
        try {
            Overwrite(fd.Get(), old);
        } catch (const platform::FileStoreError&) {
            // The first reason is the one that tells the user what to mend.
        }
        throw;
    }
    if (::fstat(fd.Get(), &info) != 0) {
        ThrowReason(errno);
    }
    if (fd.Close() != 0) {
        ThrowReason(errno);
    }
    return StampOf(info);
}

} // namespace

bool FileStore::IsSettled(const std::string& path, const platform::FileStamp& stamp) {
    // A file untouched for a second is taken as settled: an editor that writes bit by bit moves
    // the modification time with every bit.
    constexpr std::int64_t settledAfterNs = 1'000'000'000;
    constexpr timespec moment{0, 100'000'000};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::int64_t nowNs = static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    if (nowNs - stamp.modifiedNs >= settledAfterNs) {
        return true;
    }
    ::nanosleep(&moment, nullptr);
    return StampAt(path) == stamp;
}

std::optional<platform::FileStamp> FileStore::Stat(const std::string& path) {
    return StampAt(path);
}

std::optional<platform::FileContents> FileStore::Read(const std::string& path) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) {
            return std::nullopt;
        }
        ThrowReason(errno);
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        ThrowReason(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        throw platform::FileStoreError(platform::kNotRegularReason);
    }
    if (static_cast<std::uint64_t>(info.st_size) > platform::kMaxFileBytes) {
        throw platform::FileStoreError(platform::kTooLargeReason);
    }
    platform::FileContents contents;
    contents.stamp = StampOf(info);
    contents.bytes.reserve(static_cast<std::size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowReason(errno);
        }
        if (got == 0) {
            break;
        }
        // The file may grow while it is read.
        if (contents.bytes.size() + static_cast<std::size_t>(got) > platform::kMaxFileBytes) {
            throw platform::FileStoreError(platform::kTooLargeReason);
        }
        contents.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    return contents;
}

platform::FileStamp FileStore::Replace(const std::string& linkOrPath, std::string_view contents,
                                       const std::optional<platform::FileStamp>& base) {
    const std::string path = ThroughLinks(linkOrPath);
    struct stat old {};
    bool exists = ::stat(path.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        ThrowReason(errno);
    }
    // A FIFO or a device in the file's place is not ours to replace.
    if (exists && !S_ISREG(old.st_mode)) {
        throw platform::FileStoreError(platform::kNotRegularReason);
    }
    // The rename would go through a folder that is open to us; a file that its owner made read-only
    // must stay unchanged all the same.
    if (exists && ::access(path.c_str(), W_OK) != 0) {
        ThrowReason(errno);
    }
    const PathParts place = SplitPath(path);
    RemoveLeftoverTemps(place);
    const std::string tempPath = place.folder + "/" + TempName(place, ::getpid());
    Descriptor fd(CreateTemp(tempPath));
    if (fd.Get() < 0) {
        if (!exists) {
            ThrowReason(errno);
        }
        return ReplaceInPlace(path, contents, base);
    }
    try {
        if (exists) {
            CopyAttributes(fd.Get(), old);
        }
        WriteAll(fd.Get(), contents);
        if (::fsync(fd.Get()) != 0) {
            ThrowReason(errno);
        }
        struct stat written {};
        if (::fstat(fd.Get(), &written) != 0) {
            ThrowReason(errno);
        }
        if (fd.Close() != 0) {
            ThrowReason(errno);
        }
        EnsureUnchanged(path, base);
        if (::rename(tempPath.c_str(), path.c_str()) != 0) {
            ThrowReason(errno);
        }
        SyncFolder(place.folder);
        return StampOf(written);
    } catch (...) {
        ::unlink(tempPath.c_str());
        throw;
    }
}

} // namespace quorvik::posix
