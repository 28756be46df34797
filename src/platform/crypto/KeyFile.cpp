#include "platform/crypto/KeyFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvik::crypto {

namespace {

std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

std::string HomeFolder() {
    std::string home = AbsoluteVariable("HOME");
    if (home.empty()) {
        if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
            home = entry->pw_dir;
        }
    }
    return home;
}

std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Creates the folder and any missing parents, private to the user.
bool MakePrivateFolders(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakePrivateFolders(parent)) {
        return false;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

bool WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t written = ::write(fd, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

std::string DefaultKeyFilePath() {
    std::string base = AbsoluteVariable("XDG_DATA_HOME");
    if (base.empty()) {
        std::string home = HomeFolder();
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
    if (path_.empty() || !MakePrivateFolders(FolderOf(path_))) {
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
    bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    WipeText(text);
    written = ::close(fd) == 0 && written;
    bool linked = written && ::link(temp.c_str(), path_.c_str()) == 0;
    int linkError = errno;
    ::unlink(temp.c_str());
    if (linked) {
        if (int folder = ::open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
            ::fsync(folder);
            ::close(folder);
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
