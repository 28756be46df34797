#include "platform/posix/PosixEnvironment.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvik::posix {

namespace {

// Where the file system's layout puts programs that belong to the machine rather than a user:
// packages, /usr/local, /opt, and the folders of snaps and flatpaks.
constexpr std::string_view kSystemFolders[] = {"/usr",   "/bin",    "/sbin", "/lib",  "/lib32",
                                               "/lib64", "/libx32", "/opt",  "/snap", "/app"};

bool IsWithin(std::string_view path, std::string_view folder) {
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

} // namespace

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

bool PosixEnvironment::IsSystemFolder(const std::string& folder) {
    for (std::string_view system : kSystemFolders) {
        if (IsWithin(folder, system)) {
            return true;
        }
    }
    return false;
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
