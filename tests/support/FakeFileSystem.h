#pragma once

#include "platform/FileSystem.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvik::test {

// Files in memory behind the file primitives, with the faults that a disk, a folder and other
// programs bring. Paths use "/". Every call that looks at or changes something by name is written
// to `journal` ("look", "create", "write", "sync", "close", "rename", "remove", "open"), and
// `afterEach` runs after each entry: that is where another program steps in.
class FakeFileSystem : public platform::IFileSystem {
public:
    struct File {
        std::string bytes;
        std::uint64_t inode = 0;
        std::int64_t modifiedNs = 0;
        unsigned mode = 0600;
        bool regular = true;
        bool readOnly = false;
        std::optional<std::uint64_t> statedSize; // what its stamp says, as a sparse file's does
        bool endless = false;                    // a read never reaches its end
    };

    // Another program's write: the file is made, or rewritten in place.
    File& Put(const std::string& path, std::string bytes);
    File* Find(const std::string& path);
    // The names of the files in `folder` ("" or ending in "/").
    std::vector<std::string> Names(const std::string& folder = "") const;
    platform::FileStamp StampOf(const File& file) const;

    std::map<std::string, std::shared_ptr<File>> files;
    std::vector<std::string> journal;
    std::function<void(const std::string& entry)> afterEach;

    bool refuseNewFiles = false;
    // How many bytes a file may hold: a longer write stops there and fails, as on a full disk.
    std::optional<std::size_t> room;
    // Calls that fail with "Input/output error": "CreateNew", "Sync", "Close", "RenameOver",
    // "AppendTo".
    std::set<std::string> failing;

    std::uint64_t ownProcessId = 7;
    std::set<std::uint64_t> runningProcesses; // besides this one
    // Moves on by one with every change, so that each version has its own time.
    std::int64_t nowNs = 1'000'000'000'000;
    std::vector<std::chrono::milliseconds> pauses;

    std::string_view Separators() const override { return "/"; }
    std::optional<platform::FileEntry> Look(const std::string& path) override;
    std::string ResolveLinks(const std::string& path) override { return path; }
    void EnsureWritable(const std::string& path) override;
    std::unique_ptr<platform::IOpenFile> OpenToRead(const std::string& path) override;
    std::unique_ptr<platform::IOpenFile> OpenToRewrite(const std::string& path) override;
    std::unique_ptr<platform::IOpenFile> CreateNew(const std::string& path) override;
    void RenameOver(const std::string& from, const std::string& to) override;
    void AppendTo(const std::string& path, std::string_view bytes) override;
    void Remove(const std::string& path) noexcept override;
    std::vector<std::string> NamesIn(const std::string& folder, const std::string& prefix) override;
    std::uint64_t OwnProcessId() override { return ownProcessId; }
    bool ProcessRuns(std::uint64_t processId) override {
        return processId == ownProcessId || runningProcesses.contains(processId);
    }
    std::int64_t NowNs() override { return nowNs; }
    void Pause(std::chrono::milliseconds moment) override;

    // For the open files.
    void Note(const std::string& entry);
    void FailIfAsked(const std::string& call);
    void Touch(File& file) { file.modifiedNs = ++nowNs; }

private:
    std::uint64_t inodes_ = 0;
};

} // namespace quorvik::test
