#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quorvik::platform {

// What identifies one version of a file on disk: a change by any program alters at least one field
// (an in-place edit changes size or modification time, an atomic replace changes the inode).
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

struct FileContents {
    std::string bytes;
    FileStamp stamp; // of the version that was read
};

// A refused file operation. what() is the system's reason, for instance "Permission denied".
class FileStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replace found the file no longer the version that the new contents were made from.
class FileChangedError : public FileStoreError {
public:
    FileChangedError() : FileStoreError("Changed by another program") {}
};

// The largest file that Read takes in: some fifty times what a settings file of 100,000 hosts needs,
// and far below what would strain the machine (a link to an endless device, a runaway log).
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{128} << 20;
constexpr const char* kTooLargeReason = "Larger than 128 MiB";
constexpr const char* kNotRegularReason = "Not a regular file";

// Whole-file access for small text files that other programs may edit at any time. Only regular
// files are read or replaced: a FIFO, a device or a folder in their place is present but refused
// (kNotRegularReason), and opening one never blocks.
class IFileStore {
public:
    virtual ~IFileStore() = default;
    // No value when the file does not exist. Throws FileStoreError for any other failure.
    virtual std::optional<FileStamp> Stat(const std::string& path) = 0;
    // No value when the file does not exist. Throws FileStoreError for any other failure, and for
    // a file larger than kMaxFileBytes (kTooLargeReason).
    virtual std::optional<FileContents> Read(const std::string& path) = 0;
    // Whether a file last seen with `stamp` has stopped changing, as far as two looks a short moment
    // apart tell: another program may be writing it bit by bit. Waits that moment only when the file
    // was changed just now. Throws FileStoreError when the file cannot be looked at.
    virtual bool IsSettled(const std::string& path, const FileStamp& stamp) = 0;
    // Replaces the file, or creates it with mode 0600, with contents made from the version `base`
    // (no value: the file was absent). Right before the new contents take the file's place it looks
    // again, and throws FileChangedError, changing nothing, when the file is no longer that version.
    // Normally the new contents go to a temporary file beside it, which then takes the old one's
    // place, so that a crash at any moment leaves either the old or the new contents; where no
    // temporary file can be made there (a folder that the user may not write) the file is
    // rewritten in place, and only a crash during that write can leave it cut. Both the data and
    // the name are on disk when it returns. An existing file keeps its mode. Returns the stamp of
    // the new version. Throws FileStoreError and leaves the old contents and no temporary file
    // behind when it fails.
    virtual FileStamp Replace(const std::string& path, std::string_view contents,
                              const std::optional<FileStamp>& base) = 0;
    // For a log: adds `bytes` at the end of the file, creating it with mode 0600 when absent. No
    // temporary file and no sync: a crash loses at most the last lines. A file that is not a regular
    // one is refused (kNotRegularReason). Throws FileStoreError when it fails.
    virtual void Append(const std::string& path, std::string_view bytes) = 0;
    // Moves the file `from` over `to` in one step. Throws FileStoreError when it fails.
    virtual void MoveOver(const std::string& from, const std::string& to) = 0;
};

} // namespace quorvik::platform
