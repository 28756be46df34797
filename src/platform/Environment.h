#pragma once

#include <string>
#include <string_view>

namespace quorvik::platform {

// What the program learns about where it runs.
class IEnvironment {
public:
    virtual ~IEnvironment() = default;
    // Full path of the running executable; empty when it cannot be found.
    virtual std::string ExecutablePath() = 0;
    // The characters that end a folder's name in a path; the first is the one that joins a folder
    // and a name ("/" on Linux; "\\/" on Windows, which takes both).
    virtual std::string_view PathSeparators() = 0;
    // The user's own folder for Quorvik's settings, for when the executable's folder cannot hold
    // them; empty when it cannot be found. It need not exist yet.
    virtual std::string UserSettingsFolder() = 0;
    // Whether the folder is one where programs are installed for the whole machine (on Linux /usr
    // or /opt, on Windows Program Files): no user's own settings belong there, even for a user who
    // may write in it (root, an elevated administrator).
    virtual bool IsSystemFolder(const std::string& folder) = 0;
    virtual bool Exists(const std::string& path) = 0;
    // Whether the user may create files in the folder.
    virtual bool CanWriteIn(const std::string& folder) = 0;
    // Creates the folder and its missing parents, each private to the user.
    virtual bool MakePrivateFolder(const std::string& folder) = 0;
};

} // namespace quorvik::platform
