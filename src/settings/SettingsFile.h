#pragma once

#include "settings/SettingsError.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvik {

namespace platform {
class IFileStore;
class ITextCodec;
} // namespace platform

// The one open settings file, an INI text file. Every read reflects the file on disk at the moment
// of the call; every write is on disk, atomically, when it returns. Section and key names match
// without regard to ASCII letter case. Writes throw SettingsError when the file system refuses them
// or when the value cannot be held on one line. A file saved as UTF-16 LE is read and written in
// it; one in an encoding that cannot be written back unchanged reads as unreadable and refuses
// every write (DecodeSettings).
class SettingsFile {
public:
    // newLineEnd: how the lines of a file that this object creates end ("\r\n" where the system's
    // own programs write CRLF); an existing file keeps its own. codec: how the program's texts
    // convert to UTF-16, for a file saved in it; none for a program whose texts are UTF-8.
    SettingsFile(platform::IFileStore& store, std::string path, std::string newLineEnd = "\n",
                 const platform::ITextCodec* codec = nullptr);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const std::string& Path() const;
    // Called with the system's reason when a read finds the file present but unreadable (reads then
    // give the defaults); once for each reason, until the file reads again.
    void OnUnreadable(std::function<void(const std::string& reason)> report);

    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue);
    // The stored value, or no value when the section or the key is absent.
    std::optional<std::string> ReadValue(std::string_view section, std::string_view key);
    int ReadInteger(std::string_view section, std::string_view key, int defaultValue);
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, int value);
    // Section names as written, in file order.
    std::vector<std::string> ReadSections();
    // Gives each name that ReadSections lists to `take`, in the same order, without copying any:
    // a name is valid only during its call, which must not use the settings file.
    void VisitSections(const std::function<void(std::string_view name)>& take);
    // The version of the file as it now stands (one look at the disk, as a read makes): it changes
    // whenever what the reads give may have changed, by another program's edit or by a write here.
    std::uint64_t Version();
    void EraseSection(std::string_view section);
    // Removes the key's line from the section, as if it had never been written; the section stays.
    // A key that is not there writes nothing.
    void EraseKey(std::string_view section, std::string_view key);
    // A key of one section set to a value, or removed (no value).
    struct KeyEdit {
        std::string key;
        std::optional<std::string> value;
    };
    // Makes every edit in one write, so that the file holds either all of them or none; each one
    // as WriteString or EraseKey would make it, in this order.
    void WriteKeys(std::string_view section, const std::vector<KeyEdit>& edits);

    // While a batch lives, reads take the file as the batch's first read found it on disk, so that a
    // handler that reads every host costs one stat in all, not one per read. Its own writes are
    // seen at once. Open one only around reads that run without dispatching any event in between.
    class ReadBatch {
    public:
        explicit ReadBatch(SettingsFile& settings);
        ~ReadBatch();
        ReadBatch(const ReadBatch&) = delete;
        ReadBatch& operator=(const ReadBatch&) = delete;

    private:
        SettingsFile& settings_;
    };

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace quorvik
