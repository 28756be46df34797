#include "platform/SystemFileStore.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvik::platform {

namespace {

struct Place {
    std::string folder; // with its closing separator, or empty for the current folder
    std::string name;
};

Place SplitPath(const std::string& path, std::string_view separators) {
    const auto separator = path.find_last_of(separators);
    if (separator == std::string::npos) {
        return {"", path};
    }
    return {path.substr(0, separator + 1), path.substr(separator + 1)};
}

// ".quorvik.INI.<process id>.tmp": hidden where a leading dot hides, and owned by one process.
std::string TempPrefix(const Place& place) {
    return "." + place.name + ".";
}

constexpr std::string_view kTempSuffix = ".tmp";

// The process that wrote a temporary file of ours, from its name.
std::optional<std::uint64_t> WriterOf(std::string_view name, std::string_view prefix) {
    if (name.size() <= prefix.size() + kTempSuffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(kTempSuffix)) {
        return std::nullopt;
    }
    const auto digits = name.substr(prefix.size(), name.size() - prefix.size() - kTempSuffix.size());
    // No process id is longer, and nine digits never overflow the id's type.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::uint64_t processId = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), processId);
    return processId;
}

// The whole file from where it stands to its end, and never more than a settings file may hold:
// the file may grow while it is read.
std::string ReadCapped(IOpenFile& file, std::uint64_t expectedSize) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(expectedSize));
    char buffer[65536];
    while (const std::size_t got = file.Read(buffer, sizeof buffer)) {
        if (bytes.size() + got > kMaxFileBytes) {
            throw FileStoreError(kTooLargeReason);
        }
        bytes.append(buffer, got);
    }
    return bytes;
}

void Overwrite(IOpenFile& file, std::string_view contents) {
    file.WriteWhole(contents);
    file.Sync();
}

} // namespace

std::optional<FileStamp> SystemFileStore::Stat(const std::string& path) {
    const auto entry = system_->Look(path);
    if (!entry) {
        return std::nullopt;
    }
    return entry->stamp;
}

std::optional<FileContents> SystemFileStore::Read(const std::string& path) {
    const auto file = system_->OpenToRead(path);
    if (!file) {
        return std::nullopt;
    }
    const FileEntry entry = file->Look();
    if (!entry.regular) {
        throw FileStoreError(kNotRegularReason);
    }
    if (entry.stamp.size > kMaxFileBytes) {
        throw FileStoreError(kTooLargeReason);
    }
    return FileContents{ReadCapped(*file, entry.stamp.size), entry.stamp};
}

bool SystemFileStore::IsSettled(const std::string& path, const FileStamp& stamp) {
    // A file untouched for a second is taken as settled: an editor that writes bit by bit moves
    // the modification time with every bit.
    constexpr std::int64_t kSettledAfterNs = 1'000'000'000;
    constexpr std::chrono::milliseconds kMoment{100};
    if (system_->NowNs() - stamp.modifiedNs >= kSettledAfterNs) {
        return true;
    }
    system_->Pause(kMoment);
    return Stat(path) == stamp;
}

FileStamp SystemFileStore::Replace(const std::string& givenPath, std::string_view contents,
                                   const std::optional<FileStamp>& base) {
    // A settings file that is a link to one kept elsewhere stays a link: the file it points to is
    // the one replaced.
    const std::string path = system_->ResolveLinks(givenPath);
    const auto old = system_->Look(path);
    // A FIFO, a device or a folder in the file's place is not ours to replace.
    if (old && !old->regular) {
        throw FileStoreError(kNotRegularReason);
    }
    // The move would go through a folder that is open to us; a file that its owner made read-only
    // must stay unchanged all the same.
    if (old) {
        system_->EnsureWritable(path);
    }
    const Place place = SplitPath(path, system_->Separators());
    RemoveLeftoverTemps(place.folder, TempPrefix(place));
    const std::string tempPath =
        place.folder + TempPrefix(place) + std::to_string(system_->OwnProcessId()) + std::string(kTempSuffix);
    std::unique_ptr<IOpenFile> temp;
    try {
        temp = CreateTemp(tempPath);
    } catch (const FolderRefusedError&) {
        if (!old) {
            throw;
        }
        return ReplaceInPlace(path, contents, base);
    }
    try {
        if (old) {
            temp->TakeAttributesOf(path);
        }
        Overwrite(*temp, contents);
        // The move keeps what the stamp is made of: this is the new version's stamp.
        const FileStamp stamp = temp->Look().stamp;
        temp->Close();
        EnsureUnchanged(path, base);
        system_->RenameOver(tempPath, path);
        return stamp;
    } catch (...) {
        temp.reset();
        system_->Remove(tempPath);
        throw;
    }
}

// For a file that the user may write in a folder that the user may not: no temporary file can be
// made beside it, so the whole new text goes over the old one. A write that fails (a full disk, a
// size limit) puts the old text back, which fits where the new one did not.
FileStamp SystemFileStore::ReplaceInPlace(const std::string& path, std::string_view contents,
                                          const std::optional<FileStamp>& base) {
    const auto file = system_->OpenToRewrite(path);
    const FileEntry entry = file->Look();
    if (!entry.regular) {
        throw FileStoreError(kNotRegularReason);
    }
    if (!base || entry.stamp != *base) {
        throw FileChangedError();
    }
    const std::string old = ReadCapped(*file, entry.stamp.size);
    try {
        Overwrite(*file, contents);
    } catch (const FileStoreError&) {
        try {
            Overwrite(*file, old);
        } catch (const FileStoreError&) {
            // The first reason is the one that tells the user what to mend.
        }
        throw;
    }
    const FileStamp stamp = file->Look().stamp;
    file->Close();
    return stamp;
}

// Tries twice: a name of our own that is taken was left by an earlier process with the same id.
std::unique_ptr<IOpenFile> SystemFileStore::CreateTemp(const std::string& tempPath) {
    try {
        return system_->CreateNew(tempPath);
    } catch (const NameTakenError&) {
        system_->Remove(tempPath);
    }
    return system_->CreateNew(tempPath);
}

// A process that ended between creating its temporary file and moving it leaves the file behind;
// the next write removes those of processes that no longer run, so they never pile up.
void SystemFileStore::RemoveLeftoverTemps(const std::string& folder, const std::string& prefix) {
    const std::uint64_t self = system_->OwnProcessId();
    for (const std::string& name : system_->NamesIn(folder, prefix)) {
        const auto writer = WriterOf(name, prefix);
        if (writer && *writer != self && !system_->ProcessRuns(*writer)) {
            system_->Remove(folder + name);
        }
    }
}

// The last look before the new contents take the file's place.
void SystemFileStore::EnsureUnchanged(const std::string& path, const std::optional<FileStamp>& base) {
    if (Stat(path) != base) {
        throw FileChangedError();
    }
}

} // namespace quorvik::platform
