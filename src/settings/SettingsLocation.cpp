#include "settings/SettingsLocation.h"

#include "platform/Environment.h"

namespace quorvik {

namespace {

constexpr std::string_view kDefaultName = "quorvik.INI";

std::size_t NameStart(std::string_view path) {
    auto slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string UserConfigFolder(platform::IEnvironment& environment) {
    std::optional<std::string> configured = environment.Variable("XDG_CONFIG_HOME");
    if (configured && configured->starts_with('/')) {
        return *configured;
    }
    std::string home = environment.HomeFolder();
    return home.empty() ? std::string() : home + "/.config";
}

} // namespace

std::string WithIniExtension(std::string_view path) {
    std::size_t nameStart = NameStart(path);
    auto dot = path.rfind('.');
    // A dot that opens the name (a hidden file) starts no extension.
    std::size_t end = dot != std::string_view::npos && dot > nameStart ? dot : path.size();
    return std::string(path.substr(0, end)) + ".INI";
}

std::string LocateSettingsFile(platform::IEnvironment& environment) {
    std::string executable = environment.ExecutablePath();
    std::string beside = executable.empty() ? std::string() : WithIniExtension(executable);
    if (!beside.empty()) {
        std::size_t nameStart = NameStart(beside);
        std::string folder = nameStart == 0 ? "." : nameStart == 1 ? "/" : beside.substr(0, nameStart - 1);
        if (environment.Exists(beside) || environment.CanWriteIn(folder)) {
            return beside;
        }
    }
    std::string name = beside.empty() ? std::string(kDefaultName) : beside.substr(NameStart(beside));
    std::string base = UserConfigFolder(environment);
    if (base.empty()) {
        return beside.empty() ? std::string(kDefaultName) : beside;
    }
    std::string folder = base + "/quorvik";
    // Should this fail, the first write fails with the system's reason, which is where it belongs.
    environment.MakePrivateFolder(folder);
    return folder + "/" + name;
}

} // namespace quorvik
