#pragma once

#include <optional>
#include <string>

namespace quorvik::platform {

// What the program learns about where it runs.
class IEnvironment {
public:
    virtual ~IEnvironment() = default;
    // Full path of the running executable; empty when it cannot be found.
    virtual std::string ExecutablePath() = 0;
    virtual std::optional<std::string> Variable(const std::string& name) = 0;
    // The user's home folder; empty when it cannot be found.
    virtual std::string HomeFolder() = 0;
    virtual bool Exists(const std::string& path) = 0;
    // Whether the user may create files in the folder.
    virtual bool CanWriteIn(const std::string& folder) = 0;
    // Creates the folder and its missing parents, each private to the user (mode 0700).
    virtual bool MakePrivateFolder(const std::string& folder) = 0;
};

} // namespace quorvik::platform
