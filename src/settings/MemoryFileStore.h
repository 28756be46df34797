#pragma once

#include "platform/FileStore.h"

#include <map>
#include <string>

namespace quorvik {

// Files in memory: every Replace gives the file a new stamp, as a real write would. A settings file
// here is one that nothing outside the program sees, such as the setup that a test update reads.
class MemoryFileStore : public platform::IFileStore {
public:
    std::optional<platform::FileStamp> Stat(const std::string& path) override {
        const auto found = files.find(path);
        if (found == files.end()) {
            return std::nullopt;
        }
        return StampOf(found->second);
    }
    std::optional<platform::FileContents> Read(const std::string& path) override {
        const auto found = files.find(path);
        if (found == files.end()) {
            return std::nullopt;
        }
        return platform::FileContents{found->second.bytes, StampOf(found->second)};
    }
    bool IsSettled(const std::string&, const platform::FileStamp&) override { return true; }
    platform::FileStamp Replace(const std::string& path, std::string_view contents,
                                const std::optional<platform::FileStamp>& base) override {
        if (Stat(path) != base) {
            throw platform::FileChangedError();
        }
        return Put(path, contents);
    }
    void Append(const std::string& path, std::string_view bytes) override {
        const std::string before = files.contains(path) ? files[path].bytes : std::string();
        Put(path, before + std::string(bytes));
    }
    void MoveOver(const std::string& from, const std::string& to) override {
        const auto found = files.find(from);
        if (found == files.end()) {
            throw platform::FileStoreError("No such file or directory");
        }
        files[to] = found->second;
        files.erase(found);
    }
    // Another program's write.
    platform::FileStamp Put(const std::string& path, std::string_view contents) {
        File& file = files[path];
        file.bytes = std::string(contents);
        file.version = ++versions_;
        return StampOf(file);
    }

    struct File {
        std::string bytes;
        std::uint64_t version = 0;
    };
    std::map<std::string, File> files;

private:
    static platform::FileStamp StampOf(const File& file) {
        platform::FileStamp stamp;
        stamp.inode = file.version;
        stamp.size = file.bytes.size();
        return stamp;
    }
    std::uint64_t versions_ = 0;
};

} // namespace quorvik
