#pragma once

#include "settings/SectionIndex.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvik {

// One parsed version of an INI text, read the way the Windows profile reader reads it (except that
// a lone CR ends a line too), with the edits that keep every byte they do not change. Keys and
// values given to the edits, and the names of sections that do not exist yet, must have passed the
// checks of IniText.h.
class IniDocument {
public:
    // newLineEnd: what ends the lines that an edit adds while the text has no line break of its own.
    explicit IniDocument(std::string text = {}, std::string_view newLineEnd = "\n");

    const std::string& Text() const { return text_; }

    // The value as read: blanks around it trimmed, one pair of surrounding double quotes dropped.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
    // Gives each listable section name once, as first written, in file order.
    void VisitSectionNames(const std::function<void(std::string_view name)>& take) const;
    bool HasSection(std::string_view section) const;

    // The text with the key set to value; a new key goes after the last key of its section, a new
    // section at the end.
    std::string WithValue(std::string_view section, std::string_view key, std::string_view value) const;
    // The text without every section of that name; no value when there is none.
    std::optional<std::string> WithoutSection(std::string_view section) const;

private:
    // Every position is an offset into text_, and nothing holds a copy of a name: at 100,000 hosts
    // the index is then about as large as the text, where copies and per-line records made it five
    // times larger. A text beyond 4 GiB cannot be indexed (the constructor throws std::length_error).
    using Offset = std::uint32_t;
    struct KeyRef {
        Offset nameBegin;  // the name ends before the blanks in front of the "=" ahead of valueStart
        Offset valueStart; // after "=" and the blanks that follow it
        Offset lineEnd;    // the line terminator follows
    };
    struct Section {
        Offset nameBegin;
        Offset nameSize;
        Offset headerBegin; // start of the header line
        // The last key line, or the header when there is none: a new key goes after it.
        Offset lastLineEnd;
        // Where the keys of a name's first section stand in keys_, each once (the first wins), in
        // file order. A section holds a handful of keys, so a scan of this short run beats a hash.
        Offset firstKey = 0;
        Offset keyCount = 0;
        bool First() const { return firstKey != kNotFirst; }
    };
    // The firstKey of a later section of a name that appeared before, which is never read.
    static constexpr Offset kNotFirst = std::numeric_limits<Offset>::max();
    struct Line {
        std::size_t begin;
        std::size_t end;  // content ends here, the line terminator follows
        std::size_t next; // start of the next line
    };

    void Parse();
    void Reserve();
    void ParseLine(const Line& line, std::string_view content);
    std::string_view View(Offset begin, Offset size) const { return std::string_view(text_).substr(begin, size); }
    // What the section index compares a name with: the name of the section at a position.
    auto NameAt() const {
        return [this](Offset position) { return View(sections_[position].nameBegin, sections_[position].nameSize); };
    }
    // The value as read, found again from where it starts and where its line ends.
    std::string_view ValueOf(const KeyRef& key) const;
    const Section* FirstSection(std::string_view name) const;
    const KeyRef* FindKey(std::string_view section, std::string_view key) const;
    std::string_view NameOf(const KeyRef& key) const;
    bool IsNamed(const KeyRef& key, std::string_view name) const;
    // Where the section's text ends: at the next section's header line, or at the text's end.
    Offset EndOf(const Section& section) const;
    // The start of the line after the line whose content ends there.
    Offset NextLineAfter(Offset end) const;
    std::string Terminator(Offset end) const;
    static std::string EncodeValue(std::string_view value);

    std::string text_;
    std::string eol_;
    std::vector<Section> sections_;
    SectionIndex firstSection_; // where the first section of each name stands in sections_
    std::vector<KeyRef> keys_;  // section by section, so that each section's keys lie together
};

} // namespace quorvik
