#pragma once

#include "platform/FileStore.h"

namespace quorvik::win32 {

// The settings file on Windows, through the system's wide-character calls, so that a folder with
// letters outside the code page works. A version is told by the volume's serial number, the file's
// index on it, its size and its last-write time. A replace writes a temporary file beside the file,
// flushes it and moves it over the old one in one step (in a folder that refuses new files, the file
// is rewritten in place); a read-only file is refused, not replaced.
class Win32FileStore : public platform::IFileStore {
public:
    std::optional<platform::FileStamp> Stat(const std::string& path) override;
    std::optional<platform::FileContents> Read(const std::string& path) override;
    bool IsSettled(const std::string& path, const platform::FileStamp& stamp) override;
    platform::FileStamp Replace(const std::string& path, std::string_view contents,
                                const std::optional<platform::FileStamp>& base) override;
};

} // namespace quorvik::win32
