#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvik {

// A write or erase that the file system refused. what() is the system's reason (for instance
// "Permission denied"); it never holds a value that was being written.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The caption of a box, and the start of a debug line, that tell of a refused write.
inline constexpr std::string_view kCannotSaveSettings = "Cannot Save Settings";

// The debug line for a write that the file system refused.
inline std::string CannotSaveSettingsLine(const SettingsError& error) {
    return std::string(kCannotSaveSettings) + ": " + error.what();
}

} // namespace quorvik
