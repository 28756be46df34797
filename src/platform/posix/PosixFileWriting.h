#pragma once

#include <string>
#include <string_view>

// The steps of writing a file so that it is on disk when the write returns, shared by the settings
// file and the key file. Each throws platform::FileStoreError with the system's reason.
namespace quorvik::posix {

struct PosixPathParts {
    std::string folder; // "." for a bare name, "/" for a file in the root
    std::string name;
};
PosixPathParts SplitPath(const std::string& path);

// Writes all of it, going on after an interrupted write.
void WriteAll(int fd, std::string_view contents);
// Makes a rename or a link in the folder durable.
void SyncFolder(const std::string& folder);

} // namespace quorvik::posix
