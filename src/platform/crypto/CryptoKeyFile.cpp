#include "platform/crypto/CryptoKeyFile.h"

#include "platform/FileStore.h"
#include "platform/posix/PosixDescriptor.h"
#include "platform/posix/PosixEnvironment.h"
#include "platform/posix/PosixFileWriting.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvik::crypto {

namespace {

std::string FolderOf(const std::string& path) {
    return posix::SplitPath(path).folder;
}

bool WriteAndSync(int fd, const std::string& text) {
    try {
        posix::WriteAll(fd, text);
    } catch (const platform::FileStoreError&) {
        return false;
    }
    return ::fsync(fd) == 0;
}

} // namespace

std::string DefaultKeyFilePath() {
    posix::PosixEnvironment environment;
    std::string base = environment.Variable("XDG_DATA_HOME").value_or("");
    if (!base.starts_with('/')) {
        std::string home = environment.HomeFolder();
        if (home.empty()) {
            return {};
        }
        base = home + "/.local/share";
    }
    return base + "/quorvik/settings.key";
}

namespace {

// Empty when the folder may hold the user's key.
std::string FolderProblem(const struct stat& folder) {
    if (folder.st_uid != ::geteuid()) {
        return "its folder belongs to another user";
    }
    if ((folder.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return "other users may write to its folder";
    }
    return {};
}

std::string FileProblem(const struct stat& file) {
    if (!S_ISREG(file.st_mode)) {
        return "it is not a regular file";
    }
    if (file.st_uid != ::geteuid()) {
        return "it belongs to another user";
    }
    if ((file.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        return "other users may read or change it";
    }
    return {};
}

CryptoKeyFile::Loaded Untrusted(const std::string& path, const std::string& problem) {
    return {CryptoKeyFile::State::Untrusted, std::nullopt, path + ": " + problem};
}

} // namespace

CryptoKeyFile::Loaded CryptoKeyFile::Load() const {
    // The file is opened through the folder that was checked, so that neither can be swapped for
    // another between the check and the read.
    posix::PosixDescriptor folder(::open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.Get() < 0) {
        if (errno == ENOENT) {
            return {State::Missing, std::nullopt, {}};
        }
        return errno == ELOOP || errno == ENOTDIR ? Untrusted(path_, "its folder is a link or no folder")
                                                  : Loaded{State::Broken, std::nullopt, {}};
    }
    struct stat folderInfo {};
    if (::fstat(folder.Get(), &folderInfo) != 0) {
        return {State::Broken, std::nullopt, {}};
    }
    if (std::string problem = FolderProblem(folderInfo); !problem.empty()) {
        return Untrusted(path_, problem);
    }
    // O_NONBLOCK: a FIFO in the key's place must not hold up the start.
    posix::PosixDescriptor fd(
        ::openat(folder.Get(), posix::SplitPath(path_).name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        if (errno == ENOENT) {
            return {State::Missing, std::nullopt, {}};
        }
        return errno == ELOOP ? Untrusted(path_, "it is a link") : Loaded{State::Broken, std::nullopt, {}};
    }
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) {
        return {State::Broken, std::nullopt, {}};
    }
    if (std::string problem = FileProblem(info); !problem.empty()) {
        return Untrusted(path_, problem);
    }
    std::string text(256, '\0');
    ssize_t got = ::read(fd.Get(), text.data(), text.size());
    if (got < 0) {
        WipeText(text);
        return {State::Broken, std::nullopt, {}};
    }
    text.resize(static_cast<std::size_t>(got));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    std::optional<CryptoSecretKey> key = CryptoSecretKey::FromText(text);
    WipeText(text);
    // A key file that does not hold a key is left alone: replacing it would lose for good whatever
    // passwords it once protected.
    return key ? Loaded{State::Loaded, std::move(key), {}} : Loaded{State::Broken, std::nullopt, {}};
}

std::optional<CryptoSecretKey> CryptoKeyFile::StoreOrAdopt(CryptoSecretKey key) const {
    if (path_.empty() || !posix::PosixEnvironment().MakePrivateFolder(FolderOf(path_))) {
        return std::nullopt;
    }
    // Only into a folder that no one else can plant a key in; Load says why not.
    if (Load().state == State::Untrusted) {
        return std::nullopt;
    }
    // Written under a temporary name and linked into place, so that the key file is either absent
    // or whole, and a second instance starting at the same moment adopts the first one's key.
    const std::string temp = path_ + "." + std::to_string(::getpid()) + ".tmp";
    ::unlink(temp.c_str());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string text = key.ToText() + "\n";
    bool written = WriteAndSync(fd, text);
    WipeText(text);
    written = ::close(fd) == 0 && written;
    bool linked = written && ::link(temp.c_str(), path_.c_str()) == 0;
    int linkError = errno;
    ::unlink(temp.c_str());
    if (linked) {
        try {
            posix::SyncFolder(FolderOf(path_));
        } catch (const platform::FileStoreError&) {
            // The key is in place and in use; only its survival of a power cut right now is less sure.
        }
        return key;
    }
    if (written && linkError == EEXIST) {
        Loaded existing = Load();
        return std::move(existing.key);
    }
    return std::nullopt;
}

} // namespace quorvik::crypto
