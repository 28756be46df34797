#include "settings/SettingsFile.h"

#include "platform/FileStore.h"
#include "platform/Utf8Codec.h"
#include "settings/IniDocument.h"
#include "settings/IniInteger.h"
#include "settings/IniText.h"
#include "settings/SettingsEncoding.h"

#include <functional>
#include <stdexcept>
#include <utility>

namespace quorvik {

namespace {

void Refuse(const std::string& problem) {
    if (!problem.empty()) {
        throw SettingsError(problem);
    }
}

} // namespace

// Keeps the last parsed version of the file together with the stamp it was read under, so that a
// read of an unchanged file costs one stat and a lookup, while an edit by another program is seen
// by the very next call.
class SettingsFile::Impl {
public:
    Impl(platform::IFileStore& store, std::string path, std::string newLineEnd, const platform::ITextCodec* codec)
        : store_(store), path_(std::move(path)), newLineEnd_(std::move(newLineEnd)),
          codec_(codec != nullptr ? *codec : utf8_) {}

    const std::string& Path() const { return path_; }
    const std::string& NewLineEnd() const { return newLineEnd_; }

    void OnUnreadable(std::function<void(const std::string&)> report) { reportUnreadable_ = std::move(report); }

    // For reads: a file that cannot be read gives the defaults, as a missing one does.
    const IniDocument* ForReading() {
        try {
            return &Current(Purpose::Reading);
        } catch (const platform::FileStoreError&) {
            Forget();
            return nullptr;
        }
    }

    // Makes the new text from the file as it is on disk and stores it, unless `edit` gives none. The
    // text goes to disk only while the file is still the version it was made from: when another
    // program changes the file meanwhile, or is still writing it, the edit starts over from what
    // that program wrote, so that its work is never replaced by a copy made before it.
    void Edit(const std::function<std::optional<std::string>(const IniDocument&)>& edit) {
        constexpr int maxLooks = 20; // each look at a changing file waits a short moment
        for (int look = 0; look < maxLooks; ++look) {
            const IniDocument& base = ForWriting();
            const std::optional<platform::FileStamp> baseStamp = stamp_;
            if (baseStamp && baseStamp != written_ && !Settled(*baseStamp)) {
                Forget();
                continue;
            }
            std::optional<std::string> text = edit(base);
            if (!text) {
                return;
            }
            try {
                Store(std::move(*text), baseStamp);
                return;
            } catch (const platform::FileChangedError&) {
                Forget();
            }
        }
        throw SettingsError("Another program keeps changing the file");
    }

    // Counts the versions of the parsed file, so that a caller can tell that its reads still hold.
    std::uint64_t Generation() const { return generation_; }

    void BeginBatch() { ++batchDepth_; }
    void EndBatch() {
        if (--batchDepth_ == 0) {
            checkedInBatch_ = false;
        }
    }

private:
    enum class Purpose { Reading, Writing };

    // A write always starts from the file as it is now, so that it never drops another program's edit.
    const IniDocument& Current(Purpose purpose) {
        if (purpose == Purpose::Reading && checkedInBatch_ && known_) {
            return document_;
        }
        checkedInBatch_ = batchDepth_ > 0;
        std::optional<platform::FileStamp> stamp;
        try {
            stamp = store_.Stat(path_);
        } catch (const platform::FileStoreError& error) {
            NoteUnreadable(std::nullopt, error.what());
            throw;
        }
        if (known_ && stamp == stamp_) {
            return document_;
        }
        // A file refused once is not read again until it changes: it may be a huge one.
        if (unreadable_ && stamp && unreadable_->stamp == stamp) {
            throw platform::FileStoreError(unreadable_->reason);
        }
        std::optional<platform::FileContents> contents;
        DecodedSettings decoded;
        try {
            contents = stamp ? store_.Read(path_) : std::nullopt;
            // Once for each version of the file, not for each read: a UTF-16 file is converted here.
            if (contents) {
                decoded = DecodeSettings(std::move(contents->bytes), codec_);
            }
            if (!decoded.refusal.empty()) {
                throw platform::FileStoreError(decoded.refusal);
            }
        } catch (const platform::FileStoreError& error) {
            NoteUnreadable(stamp, error.what());
            throw;
        }
        unreadable_.reset();
        encoding_ = decoded.encoding;
        if (contents) {
            Adopt(std::move(decoded.text));
            stamp_ = contents->stamp;
        } else {
            document_ = IniDocument({}, newLineEnd_);
            ++generation_;
            stamp_.reset();
        }
        known_ = true;
        return document_;
    }

    // Told once for each reason, until the file reads again.
    void NoteUnreadable(const std::optional<platform::FileStamp>& stamp, const std::string& reason) {
        const bool news = !unreadable_ || unreadable_->reason != reason;
        unreadable_ = Unreadable{stamp, reason};
        if (news && reportUnreadable_) {
            reportUnreadable_(reason);
        }
    }

    // For writes: a file that cannot be read is never replaced, since its contents would be lost.
    const IniDocument& ForWriting() {
        try {
            return Current(Purpose::Writing);
        } catch (const platform::FileStoreError& error) {
            Forget();
            throw SettingsError(error.what());
        }
    }

    bool Settled(const platform::FileStamp& stamp) {
        try {
            return store_.IsSettled(path_, stamp);
        } catch (const platform::FileStoreError& error) {
            Forget();
            throw SettingsError(error.what());
        }
    }

    // The text goes to disk in the encoding that the file was read in.
    void Store(std::string text, const std::optional<platform::FileStamp>& base) {
        const std::string converted =
            encoding_ == SettingsEncoding::AsWritten ? std::string() : EncodeSettings(text, encoding_, codec_);
        const std::string_view bytes = encoding_ == SettingsEncoding::AsWritten ? text : converted;
        try {
            platform::FileStamp stamp = store_.Replace(path_, bytes, base);
            Adopt(std::move(text));
            stamp_ = stamp;
            written_ = stamp;
            known_ = true;
            checkedInBatch_ = batchDepth_ > 0;
        } catch (const platform::FileChangedError&) {
            throw;
        } catch (const platform::FileStoreError& error) {
            Forget();
            throw SettingsError(error.what());
        }
    }

    // The old version goes before the new one is parsed, so that a large file is never held twice.
    void Adopt(std::string text) {
        known_ = false;
        ++generation_;
        document_ = IniDocument();
        try {
            document_ = IniDocument(std::move(text), newLineEnd_);
        } catch (const std::length_error& error) {
            throw platform::FileStoreError(error.what());
        }
    }

    void Forget() {
        known_ = false;
        ++generation_;
        checkedInBatch_ = false;
        document_ = IniDocument();
    }

    platform::IFileStore& store_;
    std::string path_;
    std::string newLineEnd_;
    platform::Utf8Codec utf8_;
    const platform::ITextCodec& codec_;
    SettingsEncoding encoding_ = SettingsEncoding::AsWritten; // of the version in document_
    IniDocument document_;
    std::optional<platform::FileStamp> stamp_;   // no value: the file was absent
    std::optional<platform::FileStamp> written_; // the version that this object wrote last
    bool known_ = false;
    std::uint64_t generation_ = 0;
    int batchDepth_ = 0;
    bool checkedInBatch_ = false; // the open batch has looked at the disk already
    struct Unreadable {
        std::optional<platform::FileStamp> stamp;
        std::string reason;
    };
    std::optional<Unreadable> unreadable_;
    std::function<void(const std::string&)> reportUnreadable_;
};

SettingsFile::SettingsFile(platform::IFileStore& store, std::string path, std::string newLineEnd,
                           const platform::ITextCodec* codec)
    : impl_(std::make_unique<Impl>(store, std::move(path), std::move(newLineEnd), codec)) {}

SettingsFile::~SettingsFile() = default;

SettingsFile::ReadBatch::ReadBatch(SettingsFile& settings) : settings_(settings) {
    settings_.impl_->BeginBatch();
}

SettingsFile::ReadBatch::~ReadBatch() {
    settings_.impl_->EndBatch();
}

void SettingsFile::OnUnreadable(std::function<void(const std::string& reason)> report) {
    impl_->OnUnreadable(std::move(report));
}

const std::string& SettingsFile::Path() const {
    return impl_->Path();
}

std::optional<std::string> SettingsFile::ReadValue(std::string_view section, std::string_view key) {
    const IniDocument* document = impl_->ForReading();
    if (document == nullptr) {
        return std::nullopt;
    }
    auto value = document->Find(section, key);
    return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

std::string SettingsFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue) {
    const IniDocument* document = impl_->ForReading();
    const std::optional<std::string_view> value = document ? document->Find(section, key) : std::nullopt;
    return std::string(value.value_or(defaultValue));
}

int SettingsFile::ReadInteger(std::string_view section, std::string_view key, int defaultValue) {
    auto value = ReadValue(section, key);
    if (!value) {
        return defaultValue;
    }
    return ParseIniInteger(*value).value_or(defaultValue);
}

void SettingsFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    Refuse(KeyNameProblem(key));
    Refuse(ValueProblem(value));
    impl_->Edit([&](const IniDocument& document) -> std::optional<std::string> {
        // A section that stands in the file needs no new header line, so any name that the file
        // lists can be written to, however its header was spelt.
        if (!document.HasSection(section)) {
            Refuse(SectionNameProblem(section));
        }
        return document.WithValue(section, key, value);
    });
}

void SettingsFile::WriteInteger(std::string_view section, std::string_view key, int value) {
    WriteString(section, key, std::to_string(value));
}

std::vector<std::string> SettingsFile::ReadSections() {
    const IniDocument* document = impl_->ForReading();
    std::vector<std::string> names;
    if (document != nullptr) {
        document->VisitSectionNames([&](std::string_view name) { names.emplace_back(name); });
    }
    return names;
}

void SettingsFile::VisitSections(const std::function<void(std::string_view name)>& take) {
    if (const IniDocument* document = impl_->ForReading()) {
        document->VisitSectionNames(take);
    }
}

std::uint64_t SettingsFile::Version() {
    impl_->ForReading();
    return impl_->Generation();
}

void SettingsFile::EraseSection(std::string_view section) {
    impl_->Edit([&](const IniDocument& document) { return document.WithoutSection(section); });
}

void SettingsFile::EraseKey(std::string_view section, std::string_view key) {
    impl_->Edit([&](const IniDocument& document) { return document.WithoutKey(section, key); });
}

void SettingsFile::WriteKeys(std::string_view section, const std::vector<KeyEdit>& edits) {
    for (const KeyEdit& edit : edits) {
        Refuse(KeyNameProblem(edit.key));
        if (edit.value) {
            Refuse(ValueProblem(*edit.value));
        }
    }
    impl_->Edit([&](const IniDocument& document) -> std::optional<std::string> {
        if (!document.HasSection(section)) {
            Refuse(SectionNameProblem(section));
        }
        std::optional<IniDocument> edited;
        bool changed = false;
        for (const KeyEdit& edit : edits) {
            const IniDocument& current = edited ? *edited : document;
            std::optional<std::string> text =
                edit.value ? current.WithValue(section, edit.key, *edit.value) : current.WithoutKey(section, edit.key);
            if (text) {
                edited.emplace(std::move(*text), impl_->NewLineEnd());
                changed = true;
            }
        }
        return changed ? std::optional<std::string>(edited->Text()) : std::nullopt;
    });
}

} // namespace quorvik
