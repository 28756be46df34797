#include "platform/crypto/KeyFile.h"

#include "platform/FileStore.h"
#include "platform/posix/Environment.h"
#include "platform/posix/FileWriting.h"

#include <cerrno>
#include <fcntl.h>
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
    posix::Environment environment;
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

KeyFile::Loaded KeyFile::Load() const {
    int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return {errno == ENOENT ? State::Missing : State::Broken, std::nullopt};
    }
    std::string text(256, '\0');
    ssize_t got = ::read(fd, text.data(), text.size());
    ::close(fd);
    if (got < 0) {
        WipeText(text);
        return {State::Broken, std::nullopt};
    }
    text.resize(static_cast<std::size_t>(got));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
    }
    std::optional<SecretKey> key = SecretKey::FromText(text);
    WipeText(text);
    // A key file that does not hold a key is left alone: replacing it would lose for good whatever
    // passwords it once protected.
    return key ? Loaded{State::Loaded, std::move(key)} : Loaded{State::Broken, std::nullopt};
}

std::optional<SecretKey> KeyFile::StoreOrAdopt(SecretKey key) const {
    if (path_.empty() || !posix::Environment().MakePrivateFolder(FolderOf(path_))) {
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
