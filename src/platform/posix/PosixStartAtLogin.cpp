#include "platform/posix/PosixStartAtLogin.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvik::posix {

namespace {

constexpr const char* kEntryName = "quorvik.desktop";

// What the entry says where no installed one is found (a build run from its folder).
constexpr const char* kBuiltInEntry = "[Desktop Entry]\n"
                                      "Type=Application\n"
                                      "Name=Quorvik\n"
                                      "Comment=Keep your dynamic DNS host names pointing at this machine\n"
                                      "Icon=quorvik\n"
                                      "Terminal=false\n";

std::string ErrnoText(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

std::string Parent(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Makes the folder and those above it that are missing.
int MakeFolders(const std::string& folder) {
    if (folder.empty() || folder == "/") {
        return 0;
    }
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    }
    if (const int error = MakeFolders(Parent(folder)); error != 0) {
        return error;
    }
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST ? 0 : errno;
}

int WriteAll(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        written += static_cast<std::size_t>(n);
    }
    return 0;
}

std::string AbsoluteOr(const char* value, const std::string& fallback) {
    return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}

} // namespace

std::string DesktopEntryExecValue(const std::string& path) {
    static constexpr std::string_view kReserved = " \t\n\"'\\><~|&;$*?#()`";
    std::string argument;
    if (path.find_first_of(kReserved) == std::string::npos) {
        argument = path;
    } else {
        argument = "\"";
        for (const char c : path) {
            if (c == '"' || c == '`' || c == '$' || c == '\\') {
                argument += '\\';
            }
            argument += c;
        }
        argument += '"';
    }
    std::string value;
    for (const char c : argument) {
        if (c == '%') {
            value += "%%"; // not a field code
        } else if (c == '\\') {
            value += "\\\\"; // the escape of a string value, read before the quoting
        } else if (c == '\n') {
            value += "\\n";
        } else {
            value += c;
        }
    }
    return value;
}

PosixStartAtLogin::PosixStartAtLogin(std::string autostartFolder, std::string executable,
                                     std::vector<std::string> dataFolders)
    : autostartFolder_(std::move(autostartFolder)), entryPath_(autostartFolder_ + "/" + kEntryName),
      executable_(std::move(executable)), dataFolders_(std::move(dataFolders)) {}

PosixStartAtLogin PosixStartAtLogin::ForThisUser(const std::string& executable) {
    const char* home = std::getenv("HOME");
    const std::string configHome =
        AbsoluteOr(std::getenv("XDG_CONFIG_HOME"), std::string(home != nullptr ? home : "") + "/.config");
    std::vector<std::string> dataFolders;
    // An installed copy's own entry first: bin/quorvik beside share/applications/quorvik.desktop.
    if (!executable.empty()) {
        dataFolders.push_back(Parent(Parent(executable)) + "/share");
    }
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::stringstream list(dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share");
    for (std::string folder; std::getline(list, folder, ':');) {
        if (!folder.empty() && folder[0] == '/') {
            dataFolders.push_back(folder);
        }
    }
    return PosixStartAtLogin(configHome + "/autostart", executable, std::move(dataFolders));
}

bool PosixStartAtLogin::IsOn() {
    return ::access(entryPath_.c_str(), F_OK) == 0;
}

std::string PosixStartAtLogin::EntryText() const {
    std::string installed;
    for (const std::string& folder : dataFolders_) {
        std::ifstream file(folder + "/applications/" + kEntryName);
        if (file) {
            std::stringstream text;
            text << file.rdbuf();
            installed = text.str();
            break;
        }
    }
    if (installed.empty()) {
        installed = kBuiltInEntry;
    }
    // The installed entry's lines, with its Exec= (and TryExec=, which would test another copy)
    // replaced by this executable's path in the main group.
    std::string entry;
    std::stringstream lines(installed);
    bool inMainGroup = false;
    bool execWritten = false;
    const std::string exec = "Exec=" + DesktopEntryExecValue(executable_) + "\n";
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line[0] == '[') {
            if (inMainGroup && !execWritten) {
                entry += exec;
                execWritten = true;
            }
            inMainGroup = line == "[Desktop Entry]";
        } else if (inMainGroup && (line.starts_with("Exec=") || line.starts_with("TryExec="))) {
            if (!execWritten && line.starts_with("Exec=")) {
                entry += exec;
                execWritten = true;
            }
            continue;
        }
        entry += line + "\n";
    }
    if (!execWritten) {
        entry += exec;
    }
    return entry;
}

platform::IStartAtLogin::Outcome PosixStartAtLogin::Turn(bool on) {
    if (!on) {
        if (::unlink(entryPath_.c_str()) != 0 && errno != ENOENT) {
            return {false, ErrnoText(entryPath_ + " could not be removed", errno)};
        }
        return {};
    }
    if (executable_.empty()) {
        return {false, "the program's own path is not known"};
    }
    if (const int error = MakeFolders(autostartFolder_); error != 0) {
        return {false, ErrnoText(autostartFolder_ + " could not be made", error)};
    }
    // Written beside it and then renamed: a desktop that reads the folder at login never sees half
    // an entry.
    const std::string temporary = entryPath_ + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return {false, ErrnoText(temporary + " could not be written", errno)};
    }
    int error = WriteAll(fd, EntryText());
    if (::close(fd) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && ::rename(temporary.c_str(), entryPath_.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return {false, ErrnoText(entryPath_ + " could not be written", error)};
    }
    return {};
}

} // namespace quorvik::posix
