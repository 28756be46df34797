#pragma once

#include "platform/FileStore.h"

namespace quorvik::posix {

// Files on the local file system. Replace writes a temporary file beside the target, syncs it,
// renames it over the target and syncs the folder.
class FileStore : public platform::IFileStore {
public:
    std::optional<platform::FileStamp> Stat(const std::string& path) override;
    std::optional<platform::FileContents> Read(const std::string& path) override;
    platform::FileStamp Replace(const std::string& path, std::string_view contents) override;
};

} // namespace quorvik::posix
