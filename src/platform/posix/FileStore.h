#pragma once

#include "platform/FileStore.h"

namespace quorvik::posix {

// Files on the local file system. Replace writes a temporary file beside the target, syncs it,
// renames it over the target and syncs the folder; in a folder that refuses new files it rewrites
// the target in place and syncs it.
class FileStore : public platform::IFileStore {
public:
    std::optional<platform::FileStamp> Stat(const std::string& path) override;
    std::optional<platform::FileContents> Read(const std::string& path) override;
    bool IsSettled(const std::string& path, const platform::FileStamp& stamp) override;
    platform::FileStamp Replace(const std::string& path, std::string_view contents,
                                const std::optional<platform::FileStamp>& base) override;
};

} // namespace quorvik::posix
