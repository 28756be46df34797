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
    // The text without the key's lines (every one of that name in the section that reads reach, so
    // that no later copy comes to be read in its place); no value when there is none.
    std::optional<std::string> WithoutKey(std::string_view section, std::string_view key) const;

private:
    // Every position is an offset into text_, and nothing holds a copy of a name or a record of a
    // key: a section is eight bytes and a slot of the name index, its name's end is found again in
    // its header line and its keys in its own few lines of text when they are asked for. A text
    // beyond 2 GiB cannot be indexed (the constructor throws std::length_error).
    using Offset = std::uint32_t;
    struct Section {
        Offset nameBegin;
        Offset headerBegin : 31; // start of the header line
        // The first section of its name, the one that reads and writes reach; a later one of the
        // same name is only ever erased with it.
        Offset first : 1;
    };
    static_assert(sizeof(Section) == 8, "a section's record stays two offsets");
    // A key's line, as the edits need it.
    struct KeyLine {
        Offset lineBegin;
        Offset valueStart; // after "=" and the blanks that follow it
        Offset lineEnd;    // the line terminator follows
    };
    struct Line {
        std::size_t begin;
        std::size_t end;  // content ends here, the line terminator follows
        std::size_t next; // start of the next line
    };

    void Parse();
    void Reserve();
    void ParseLine(const Line& line, std::string_view content);
    std::string_view View(std::size_t begin, std::size_t size) const {
        return std::string_view(text_).substr(begin, size);
    }
    // The name runs to the blanks before the header line's last "]", as ParseLine found it.
    std::string_view NameOf(const Section& section) const;
    // What the section index compares a name with: the name of the section at a position.
    auto NameAt() const {
        return [this](Offset position) { return NameOf(sections_[position]); };
    }
    // Calls visit(name, line) for each key line of the section in file order, until it returns true;
    // with an initial other than 0, only for the names that begin with it in any letter case.
    template <typename Visit> void VisitKeyLines(const Section& section, char initial, const Visit& visit) const;
    const Section* FirstSection(std::string_view name) const;
    // Whether no stored key name can look like that.
    static bool CannotBeKeyName(std::string_view key);
    std::optional<KeyLine> FindKey(std::string_view section, std::string_view key) const;
    // The value as read, found again from where it starts and where its line ends.
    std::string_view ValueOf(const KeyLine& key) const;
    // The end of the section's last key line, or of its header when it has no key: a new key goes after it.
    Offset LastLineEnd(const Section& section) const;
    // Where the section's text ends: at the next section's header line, or at the text's end.
    Offset EndOf(const Section& section) const;
    // Where the line that holds that position ends.
    Offset LineEndFrom(std::size_t position) const;
    // The start of the line after the line whose content ends there.
    Offset NextLineAfter(Offset end) const;
    std::string Terminator(Offset end) const;
    static std::string EncodeValue(std::string_view value);

    std::string text_;
    std::string eol_;
    std::vector<Section> sections_;
    SectionIndex firstSection_; // where the first section of each name stands in sections_
};

} // namespace quorvik
