#include "platform/posix/PosixEnvironment.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvik::posix {

std::string PosixEnvironment::ExecutablePath() {
    char buffer[PATH_MAX];
    ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
        return {};
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::optional<std::string> PosixEnvironment::Variable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

std::string PosixEnvironment::HomeFolder() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

std::string PosixEnvironment::UserSettingsFolder() {
    if (std::string configured = Variable("XDG_CONFIG_HOME").value_or(""); configured.starts_with('/')) {
        return configured + "/quorvik";
    }
    std::string home = HomeFolder();
    return home.empty() ? std::string() : home + "/.config/quorvik";
}

bool PosixEnvironment::Exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

bool PosixEnvironment::CanWriteIn(const std::string& folder) {
    return ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool PosixEnvironment::MakePrivateFolder(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode);
    }
    auto slash = folder.rfind('/');
    if (slash != std::string::npos && slash > 0 && !MakePrivateFolder(folder.substr(0, slash))) {
        return false;
    }
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

} // namespace quorvik::posix
