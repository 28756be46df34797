#pragma once

#include "settings/SectionIndex.h"

#include <cstddef>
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
    explicit IniDocument(std::string text = {});

    const std::string& Text() const { return text_; }

    // The value as read: blanks around it trimmed, one pair of surrounding double quotes dropped.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;
    // Each listable section name once, as first written, in file order.
    std::vector<std::string> SectionNames() const;
    bool HasSection(std::string_view section) const;

    // The text with the key set to value; a new key goes after the last key of its section, a new
    // section at the end.
    std::string WithValue(std::string_view section, std::string_view key, std::string_view value) const;
    // The text without every section of that name; no value when there is none.
    std::optional<std::string> WithoutSection(std::string_view section) const;

private:
    struct Line {
        std::size_t begin;
        std::size_t end;  // content ends here, the line terminator follows
        std::size_t next; // start of the next line
    };
    struct KeyRef {
        std::string lowerName;
        std::size_t line;
        std::size_t valueStart; // after "=" and the blanks that follow it
        std::size_t readBegin;
        std::size_t readSize;
    };
    struct Section {
        std::size_t nameBegin;
        std::size_t nameSize;
        std::string lowerName;
        std::size_t header;  // line index
        std::size_t lastKey; // line index of the last key line, or the header
        std::size_t end;     // line index of the next section's header, or the line count
        // Where the keys of a name's first section stand in keys_, each once (the first wins), in
        // file order. A section holds a handful of keys, so a scan of this short run beats a hash.
        std::size_t firstKey = 0;
        std::size_t keyCount = 0;
    };

    void Parse();
    void ParseLine(std::size_t index, std::string_view content);
    const Section* FirstSection(std::string_view lowerName) const;
    const KeyRef* FindKey(std::string_view section, std::string_view key) const;
    std::string Terminator(const Line& line) const;
    static std::string EncodeValue(std::string_view value);

    std::string text_;
    std::string eol_;
    std::vector<Line> lines_;
    std::vector<Section> sections_;
    SectionIndex firstSection_; // where the first section of each name stands in sections_
    std::vector<KeyRef> keys_;  // section by section, so that each section's keys lie together
};

} // namespace quorvik
