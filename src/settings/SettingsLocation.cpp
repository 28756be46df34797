#include "settings/SettingsLocation.h"

#include "platform/Environment.h"

namespace quorvik {

namespace {

constexpr std::string_view kDefaultName = "quorvik.INI";

std::size_t NameStart(std::string_view path, std::string_view separators) {
    auto separator = path.find_last_of(separators);
    return separator == std::string_view::npos ? 0 : separator + 1;
}

// Root, or an elevated administrator, may write in every folder: without the system folder's rule
// an installed program run so would leave its settings beside itself, for no user.
bool UseBeside(platform::IEnvironment& environment, const std::string& beside, const std::string& folder) {
    if (environment.IsSystemFolder(folder)) {
        return environment.Exists(beside) && !environment.CanWriteIn(folder);
    }
    return environment.Exists(beside) || environment.CanWriteIn(folder);
}

} // namespace

std::string WithIniExtension(std::string_view path, std::string_view separators) {
    std::size_t nameStart = NameStart(path, separators);
    auto dot = path.rfind('.');
    // A dot that opens the name (a hidden file) starts no extension.
    std::size_t end = dot != std::string_view::npos && dot > nameStart ? dot : path.size();
    return std::string(path.substr(0, end)) + ".INI";
}

std::string FolderOf(std::string_view path, std::string_view separators) {
    const std::size_t nameStart = NameStart(path, separators);
    return nameStart == 0 ? "." : std::string(path.substr(0, nameStart));
}

std::string LocateSettingsFile(platform::IEnvironment& environment) {
    const std::string_view separators = environment.PathSeparators();
    std::string executable = environment.ExecutablePath();
    std::string beside = executable.empty() ? std::string() : WithIniExtension(executable, separators);
    if (!beside.empty()) {
        const std::string folder = FolderOf(beside, separators);
        if (UseBeside(environment, beside, folder)) {
            return beside;
        }
    }
    std::string name = beside.empty() ? std::string(kDefaultName) : beside.substr(NameStart(beside, separators));
    std::string folder = environment.UserSettingsFolder();
    if (folder.empty()) {
        return beside.empty() ? std::string(kDefaultName) : beside;
    }
    // Should this fail, the first write fails with the system's reason, which is where it belongs.
    environment.MakePrivateFolder(folder);
    return folder + separators.front() + name;
}

} // namespace quorvik
