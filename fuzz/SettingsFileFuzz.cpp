// Any bytes as the settings file: reading never fails, a file saved as UTF-16 converts back to the
// very same bytes, and one write changes only the edited line (or adds lines), reads back as
// written, and keeps the list of sections; an erased key reads as absent and leaves the sections.

#include "Check.h"
#include "platform/AsciiText.h"
#include "platform/Utf8Codec.h"
#include "settings/IniText.h"
#include "settings/SettingsEncoding.h"
#include "settings/SettingsFile.h"
#include "support/MemoryFileStore.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using quorvik::SettingsFile;

const std::string path = "/fuzz/quorvik.INI";

void ReadEverything(SettingsFile& settings) {
    std::set<std::string> seen;
    for (const std::string& name : settings.ReadSections()) {
        // Each section is listed once, whatever the letter case of its repeats.
        FUZZ_CHECK(seen.insert(quorvik::ascii::ToLower(name)).second);
        settings.ReadString(name, "pointsto", "nada");
        settings.ReadString(name, "password", "");
    }
    settings.ReadInteger("config", "connection", -1);
}

// The bytes that differ between two texts: the old ones and the new ones, around the longest
// common prefix and suffix.
struct Difference {
    std::string_view removed;
    std::string_view added;
};

Difference Diff(std::string_view before, std::string_view after) {
    std::size_t prefix = 0;
    const std::size_t shorter = std::min(before.size(), after.size());
    while (prefix < shorter && before[prefix] == after[prefix]) {
        ++prefix;
    }
    std::size_t suffix = 0;
    while (suffix < shorter - prefix && before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    return {before.substr(prefix, before.size() - prefix - suffix),
            after.substr(prefix, after.size() - prefix - suffix)};
}

// The file's text: lines and their breaks are compared in it, not in the bytes of UTF-16 units.
std::string TextOf(const std::string& bytes) {
    return quorvik::DecodeSettings(bytes, quorvik::platform::Utf8Codec()).text;
}

void CheckEncodingRoundTrip(const std::string& bytes) {
    const quorvik::DecodedSettings decoded = quorvik::DecodeSettings(bytes, quorvik::platform::Utf8Codec());
    if (decoded.refusal.empty()) {
        FUZZ_CHECK(quorvik::EncodeSettings(decoded.text, decoded.encoding, quorvik::platform::Utf8Codec()) == bytes);
    }
}

bool SameName(const std::string& a, const std::string& b) {
    return quorvik::ascii::ToLower(a) == quorvik::ascii::ToLower(b);
}

void CheckWrite(quorvik::test::MemoryFileStore& store, const std::string& section, const std::string& key,
                const std::string& value) {
    SettingsFile settings(store, path);
    const std::vector<std::string> sectionsBefore = settings.ReadSections();
    const bool existed = store.files.contains(path);
    const std::string before = existed ? store.files[path].bytes : std::string();
    try {
        settings.WriteString(section, key, value);
    } catch (const quorvik::SettingsError&) {
        // A refused write leaves the file as it was.
        FUZZ_CHECK(store.files.contains(path) == existed);
        FUZZ_CHECK(!existed || store.files[path].bytes == before);
        return;
    }
    const std::string& after = store.files.at(path).bytes;

    // Read back through the same object and through a fresh one, which must parse the file anew.
    FUZZ_CHECK(settings.ReadValue(section, key) == value);
    SettingsFile fresh(store, path);
    FUZZ_CHECK(fresh.ReadValue(section, key) == value);

    // Only the edited line changes, and no line break of the old text goes.
    const std::string textBefore = TextOf(before);
    const std::string textAfter = TextOf(after);
    const Difference difference = Diff(textBefore, textAfter);
    FUZZ_CHECK(difference.removed.find_first_of("\r\n") == std::string_view::npos);

    // The sections stay, in their order; a new one is added at the end (a name that is not listed
    // can only be written when its section stands in the file already).
    std::vector<std::string> expected = sectionsBefore;
    const bool known =
        std::any_of(expected.begin(), expected.end(), [&](const std::string& name) { return SameName(name, section); });
    if (!known && quorvik::IsListableSectionName(section)) {
        expected.push_back(section);
    }
    FUZZ_CHECK(fresh.ReadSections() == expected);
}

// A file in an encoding that cannot be written back refuses every edit and stays as it was.
bool EditRefused(quorvik::test::MemoryFileStore& store, const std::function<void()>& edit) {
    const std::string before = store.files.at(path).bytes;
    try {
        edit();
        return false;
    } catch (const quorvik::SettingsError&) {
        FUZZ_CHECK(store.files.at(path).bytes == before);
        return true;
    }
}

void CheckErase(quorvik::test::MemoryFileStore& store, const std::string& section) {
    SettingsFile settings(store, path);
    if (EditRefused(store, [&] { settings.EraseSection(section); })) {
        return;
    }
    for (const std::string& name : settings.ReadSections()) {
        FUZZ_CHECK(!SameName(name, section));
    }
}

void CheckEraseKey(quorvik::test::MemoryFileStore& store, const std::string& section, const std::string& key) {
    SettingsFile settings(store, path);
    const std::vector<std::string> sectionsBefore = settings.ReadSections();
    if (EditRefused(store, [&] { settings.EraseKey(section, key); })) {
        return;
    }
    FUZZ_CHECK(!settings.ReadValue(section, key));
    SettingsFile fresh(store, path);
    FUZZ_CHECK(!fresh.ReadValue(section, key));
    FUZZ_CHECK(fresh.ReadSections() == sectionsBefore);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string section = input.ConsumeRandomLengthString(24);
    const std::string key = input.ConsumeRandomLengthString(24);
    const std::string value = input.ConsumeRandomLengthString(48);
    const bool erase = input.ConsumeBool();
    quorvik::test::MemoryFileStore store;
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    store.Put(path, bytes);
    CheckEncodingRoundTrip(bytes);

    SettingsFile reader(store, path);
    ReadEverything(reader);
    CheckWrite(store, section, key, value);
    if (erase) {
        CheckEraseKey(store, section, key);
        CheckErase(store, section);
    }
    return 0;
}
