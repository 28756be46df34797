#pragma once

#include "platform/FileStore.h"
#include "platform/FileSystem.h"

#include <memory>

namespace quorvik::platform {

// The file store over one system's file calls; each backend gives its calls and nothing more.
// Replace writes a temporary file beside the target, syncs it and moves it over the target; where
// the folder refuses new files it rewrites the target in place and puts the old bytes back when
// that write fails. A temporary file is named after the target and the writing process, so that
// a later write can remove those that a process which no longer runs left behind.
class SystemFileStore : public IFileStore {
public:
    explicit SystemFileStore(std::unique_ptr<IFileSystem> system) : system_(std::move(system)) {}

    std::optional<FileStamp> Stat(const std::string& path) override;
    std::optional<FileContents> Read(const std::string& path) override;
    bool IsSettled(const std::string& path, const FileStamp& stamp) override;
    FileStamp Replace(const std::string& path, std::string_view contents,
                      const std::optional<FileStamp>& base) override;
    void Append(const std::string& path, std::string_view bytes) override { system_->AppendTo(path, bytes); }
    void MoveOver(const std::string& from, const std::string& to) override { system_->RenameOver(from, to); }

private:
    FileStamp ReplaceInPlace(const std::string& path, std::string_view contents, const std::optional<FileStamp>& base);
    std::unique_ptr<IOpenFile> CreateTemp(const std::string& tempPath);
    void RemoveLeftoverTemps(const std::string& folder, const std::string& prefix);
    void EnsureUnchanged(const std::string& path, const std::optional<FileStamp>& base);

    std::unique_ptr<IFileSystem> system_;
};

} // namespace quorvik::platform
