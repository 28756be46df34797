#pragma once

#include <string>
#include <string_view>

namespace quorvik {

namespace platform {
class IEnvironment;
}

// The path with the file name's extension replaced by ".INI", or ".INI" appended when it has none.
std::string WithIniExtension(std::string_view path);

// The settings file beside the executable, named after it with the extension ".INI". When the
// executable's folder is closed to the user and holds no such file (an installed build), the same
// name in $XDG_CONFIG_HOME/quorvik (~/.config/quorvik when the variable is unset or not absolute);
// that folder is created, private to the user, so that the first write can create the file.
std::string LocateSettingsFile(platform::IEnvironment& environment);

} // namespace quorvik
