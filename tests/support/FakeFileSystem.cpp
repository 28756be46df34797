#include "support/FakeFileSystem.h"

#include <algorithm>
#include <cstring>

namespace quorvik::test {

namespace {

using platform::FileStoreError;

class FakeOpenFile : public platform::IOpenFile {
public:
    FakeOpenFile(FakeFileSystem& system, std::string path, std::shared_ptr<FakeFileSystem::File> file)
        : system_(system), path_(std::move(path)), file_(std::move(file)) {}

    platform::FileEntry Look() override { return {system_.StampOf(*file_), file_->regular}; }

    std::size_t Read(char* buffer, std::size_t size) override {
        if (file_->endless) {
            std::memset(buffer, 'x', size);
            return size;
        }
        const std::size_t got = std::min(size, file_->bytes.size() - std::min(position_, file_->bytes.size()));
        std::memcpy(buffer, file_->bytes.data() + position_, got);
        position_ += got;
        return got;
    }

    void WriteWhole(std::string_view contents) override {
        system_.Note("write " + path_);
        const bool fits = !system_.room || contents.size() <= *system_.room;
        file_->bytes = std::string(fits ? contents : contents.substr(0, *system_.room));
        system_.Touch(*file_);
        if (!fits) {
            throw FileStoreError("No space left on device");
        }
    }

    void Sync() override {
        system_.Note("sync " + path_);
        system_.FailIfAsked("Sync");
    }

    void TakeAttributesOf(const std::string& path) override {
        if (const FakeFileSystem::File* old = system_.Find(path)) {
            file_->mode = old->mode;
        }
    }

    void Close() override {
        system_.Note("close " + path_);
        system_.FailIfAsked("Close");
    }

private:
    FakeFileSystem& system_;
    std::string path_;
    std::shared_ptr<FakeFileSystem::File> file_;
    std::size_t position_ = 0;
};

} // namespace

FakeFileSystem::File& FakeFileSystem::Put(const std::string& path, std::string bytes) {
    std::shared_ptr<File>& file = files[path];
    if (!file) {
        file = std::make_shared<File>();
        file->inode = ++inodes_;
    }
    file->bytes = std::move(bytes);
    Touch(*file);
    return *file;
}

FakeFileSystem::File* FakeFileSystem::Find(const std::string& path) {
    const auto found = files.find(path);
    return found == files.end() ? nullptr : found->second.get();
}

std::vector<std::string> FakeFileSystem::Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& [path, file] : files) {
        if (path.starts_with(folder) && path.find('/', folder.size()) == std::string::npos) {
            names.push_back(path.substr(folder.size()));
        }
    }
    return names;
}

platform::FileStamp FakeFileSystem::StampOf(const File& file) const {
    platform::FileStamp stamp;
    stamp.device = 1;
    stamp.inode = file.inode;
    stamp.size = file.statedSize.value_or(file.bytes.size());
    stamp.modifiedNs = file.modifiedNs;
    return stamp;
}

void FakeFileSystem::Note(const std::string& entry) {
    journal.push_back(entry);
    if (afterEach) {
        afterEach(entry);
    }
}

void FakeFileSystem::FailIfAsked(const std::string& call) {
    if (failing.contains(call)) {
        throw FileStoreError("Input/output error");
    }
}

std::optional<platform::FileEntry> FakeFileSystem::Look(const std::string& path) {
    Note("look " + path);
    const File* file = Find(path);
    if (file == nullptr) {
        return std::nullopt;
    }
    return platform::FileEntry{StampOf(*file), file->regular};
}

void FakeFileSystem::EnsureWritable(const std::string& path) {
    const File* file = Find(path);
    if (file != nullptr && file->readOnly) {
        throw FileStoreError("Permission denied");
    }
}

std::unique_ptr<platform::IOpenFile> FakeFileSystem::OpenToRead(const std::string& path) {
    Note("open " + path);
    const auto found = files.find(path);
    if (found == files.end()) {
        return nullptr;
    }
    return std::make_unique<FakeOpenFile>(*this, path, found->second);
}

std::unique_ptr<platform::IOpenFile> FakeFileSystem::OpenToRewrite(const std::string& path) {
    Note("open " + path);
    const auto found = files.find(path);
    if (found == files.end()) {
        throw FileStoreError("No such file or directory");
    }
    if (found->second->readOnly) {
        throw FileStoreError("Permission denied");
    }
    return std::make_unique<FakeOpenFile>(*this, path, found->second);
}

std::unique_ptr<platform::IOpenFile> FakeFileSystem::CreateNew(const std::string& path) {
    Note("create " + path);
    FailIfAsked("CreateNew");
    if (files.contains(path)) {
        throw platform::NameTakenError("File exists");
    }
    if (refuseNewFiles) {
        throw platform::FolderRefusedError("Permission denied");
    }
    auto file = std::make_shared<File>();
    file->inode = ++inodes_;
    Touch(*file);
    files[path] = file;
    return std::make_unique<FakeOpenFile>(*this, path, file);
}

void FakeFileSystem::RenameOver(const std::string& from, const std::string& to) {
    Note("rename " + from + " " + to);
    FailIfAsked("RenameOver");
    const auto found = files.find(from);
    if (found == files.end()) {
        throw FileStoreError("No such file or directory");
    }
    files[to] = found->second;
    files.erase(from);
}

void FakeFileSystem::AppendTo(const std::string& path, std::string_view bytes) {
    Note("append " + path);
    FailIfAsked("AppendTo");
    File* file = Find(path);
    if (file == nullptr) {
        file = &Put(path, "");
    }
    if (!file->regular) {
        throw FileStoreError(platform::kNotRegularReason);
    }
    file->bytes.append(bytes);
    Touch(*file);
}

void FakeFileSystem::Remove(const std::string& path) noexcept {
    journal.push_back("remove " + path);
    files.erase(path);
}

std::vector<std::string> FakeFileSystem::NamesIn(const std::string& folder, const std::string& prefix) {
    std::vector<std::string> names;
    for (const std::string& name : Names(folder)) {
        if (name.starts_with(prefix)) {
            names.push_back(name);
        }
    }
    return names;
}

void FakeFileSystem::Pause(std::chrono::milliseconds moment) {
    pauses.push_back(moment);
    nowNs += std::chrono::nanoseconds(moment).count();
}

} // namespace quorvik::test
