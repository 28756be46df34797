#pragma once

#include <string>
#include <string_view>

namespace quorvik {

namespace platform {
class IEnvironment;
}

// The path with the file name's extension replaced by ".INI", or ".INI" appended when it has none.
// Any of the separators ends a folder's name.
std::string WithIniExtension(std::string_view path, std::string_view separators = "/");

// The folder that holds the file at `path`, with its closing separator, so that a root ("/", "C:\")
// stays one; "." for a bare name.
std::string FolderOf(std::string_view path, std::string_view separators);

// The settings file beside the executable, named after it with the extension ".INI". When the
// executable's folder is closed to the user and holds no such file, or is a system folder (an
// installed build), the same name in the user's own settings folder; that folder is created,
// private to the user, so that the first write can create the file. In a system folder the file
// beside the executable is used only when it is there and the user may not write the folder (one
// that an administrator laid out for the users of a shared install).
std::string LocateSettingsFile(platform::IEnvironment& environment);

} // namespace quorvik
