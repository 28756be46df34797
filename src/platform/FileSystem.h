#pragma once

#include "platform/FileStore.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvik::platform {

// What one look at a file tells.
struct FileEntry {
    FileStamp stamp;
    bool regular = false; // not a folder, a FIFO, a device
};

// The name that a new file was to take is taken already.
class NameTakenError : public FileStoreError {
public:
    using FileStoreError::FileStoreError;
};

// The folder lets no new file be made in it (the user may not write it).
class FolderRefusedError : public FileStoreError {
public:
    using FileStoreError::FileStoreError;
};

// One open file. Every call throws FileStoreError with the system's reason when it fails.
class IOpenFile {
public:
    virtual ~IOpenFile() = default; // closes it, and ignores whatever closing reports
    virtual FileEntry Look() = 0;
    // The next bytes, at most `size` of them; 0 at the end of the file.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
    // Afterwards the file holds `contents` and nothing else.
    virtual void WriteWhole(std::string_view contents) = 0;
    // What was written is on disk when it returns.
    virtual void Sync() = 0;
    // Gives this file the permissions of the file at `path` (and, where the system has them and
    // allows it, its owner or its hidden and system marks); nothing when that file is gone. In
    // effect by Close at the latest.
    virtual void TakeAttributesOf(const std::string& path) = 0;
    // Closes it and reports a write that the system could not finish.
    virtual void Close() = 0;
};

// The few calls on whole files and folders that a system offers, each with the system's own
// meaning, without any policy of when to use which. Paths are UTF-8. Unless it says otherwise,
// each call throws FileStoreError with the system's reason when it fails.
class IFileSystem {
public:
    virtual ~IFileSystem() = default;

    // The characters that end a folder's part of a path.
    virtual std::string_view Separators() const = 0;
    // No value when nothing is there.
    virtual std::optional<FileEntry> Look(const std::string& path) = 0;
    // The file that stands behind `path` once links are followed: the one that a replace must swap.
    virtual std::string ResolveLinks(const std::string& path) = 0;
    // Throws when the file itself may not be written, whatever its folder allows.
    virtual void EnsureWritable(const std::string& path) = 0;

    // Without blocking, even on a FIFO. Null when nothing is there.
    virtual std::unique_ptr<IOpenFile> OpenToRead(const std::string& path) = 0;
    virtual std::unique_ptr<IOpenFile> OpenToRewrite(const std::string& path) = 0;
    // A new, empty file, private to its owner where files have permissions (mode 0600). Throws
    // NameTakenError when the name is taken and FolderRefusedError when the folder refuses new files.
    virtual std::unique_ptr<IOpenFile> CreateNew(const std::string& path) = 0;
    // Moves `from` over `to` in one step; the new name is on disk when it returns.
    virtual void RenameOver(const std::string& from, const std::string& to) = 0;
    // Writes `bytes` at the file's end, creating it (mode 0600 where files have permissions) when
    // absent. Throws with kNotRegularReason when something other than a regular file is there.
    virtual void AppendTo(const std::string& path, std::string_view bytes) = 0;
    // Removes the file if it can, and tells nothing.
    virtual void Remove(const std::string& path) noexcept = 0;
    // The names in `folder` (empty for the current folder, else ending in a separator) that begin
    // with `prefix`; none when the folder cannot be listed.
    virtual std::vector<std::string> NamesIn(const std::string& folder, const std::string& prefix) = 0;

    // A temporary file is named after the process that writes it; a later write removes those of
    // processes that no longer run.
    virtual std::uint64_t OwnProcessId() = 0;
    virtual bool ProcessRuns(std::uint64_t processId) = 0;
    // Wall-clock time as file times count it: nanoseconds since 1970.
    virtual std::int64_t NowNs() = 0;
    virtual void Pause(std::chrono::milliseconds moment) = 0;
};

} // namespace quorvik::platform
