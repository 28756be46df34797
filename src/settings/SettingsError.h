#pragma once

#include <stdexcept>

namespace quorvik {

// A write or erase that the file system refused. what() is the system's reason (for instance
// "Permission denied"); it never holds a value that was being written.
class SettingsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quorvik
