#pragma once

#include "platform/FileStore.h"

#include <string>
#include <utility>

namespace quorvik::test {

// A file store that passes everything on to the real one, except that its writes can be refused
// the way a read-only or full disk refuses them (as root, the file system itself lets every write
// through).
class FailingFileStore : public platform::IFileStore {
public:
    explicit FailingFileStore(platform::IFileStore& real, std::string error = "Read-only file system")
        : real_(real), error_(std::move(error)) {}

    std::optional<platform::FileStamp> Stat(const std::string& path) override {
        ++looks;
        return real_.Stat(path);
    }
    std::optional<platform::FileContents> Read(const std::string& path) override { return real_.Read(path); }
    bool IsSettled(const std::string& path, const platform::FileStamp& stamp) override {
        return real_.IsSettled(path, stamp);
    }
    platform::FileStamp Replace(const std::string& path, std::string_view contents,
                                const std::optional<platform::FileStamp>& base) override {
        if (refuseWrites) {
            throw platform::FileStoreError(error_);
        }
        return real_.Replace(path, contents, base);
    }
    void Append(const std::string& path, std::string_view bytes) override {
        if (refuseWrites) {
            throw platform::FileStoreError(error_);
        }
        real_.Append(path, bytes);
    }
    void MoveOver(const std::string& from, const std::string& to) override {
        if (refuseWrites) {
            throw platform::FileStoreError(error_);
        }
        real_.MoveOver(from, to);
    }

    bool refuseWrites = false;
    // Looks at a file on disk: on Windows each one opens the file and asks for its identity.
    int looks = 0;

private:
    platform::IFileStore& real_;
    std::string error_;
};

} // namespace quorvik::test
