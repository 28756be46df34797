#include "settings/IniDocument.h"

#include "platform/AsciiText.h"
#include "settings/IniText.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace quorvik {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsComment(std::string_view trimmed) {
    return trimmed.front() == ';' || trimmed.front() == '#';
}

} // namespace

IniDocument::IniDocument(std::string text, std::string_view newLineEnd) : text_(std::move(text)), eol_(newLineEnd) {
    if (text_.size() > std::numeric_limits<Offset>::max()) {
        throw std::length_error("The settings file is too large to read");
    }
    Parse();
}

void IniDocument::Parse() {
    // CRLF, LF and a lone CR (old Mac editors) each end a line. A new line follows the file's own
    // convention, judged by its first line break; a file without one yet keeps the one it was given.
    Reserve();
    std::size_t begin = text_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    std::size_t lineStart = 0;
    while (lineStart < text_.size()) {
        const auto lineBreak = text_.find_first_of("\r\n", lineStart);
        const std::size_t end = lineBreak == std::string::npos ? text_.size() : lineBreak;
        std::size_t next = end;
        if (lineBreak != std::string::npos) {
            const bool crlf = text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n';
            next = end + (crlf ? 2 : 1);
            if (lineStart == 0) {
                eol_ = text_.substr(end, next - end);
            }
        }
        std::size_t contentBegin = lineStart == 0 ? begin : lineStart;
        ParseLine({lineStart, end, next}, std::string_view(text_).substr(contentBegin, end - contentBegin));
        lineStart = next;
    }
}

void IniDocument::Reserve() {
    // A vector that grows to 100,000 records copies them on the way and ends up to twice as large
    // as needed; a count first costs a pass over the text. Each key holds a "=" and stands on a line
    // of its own, each header holds a "[": the smaller count bounds the records (a hint only: a file
    // of lone CRs holds more lines than line feeds).
    const auto count = [this](char c) { return static_cast<std::size_t>(std::count(text_.begin(), text_.end(), c)); };
    const std::size_t lines = count('\n') + 1;
    keys_.reserve(std::min(lines, count('=')));
    sections_.reserve(std::min(lines, count('[')));
}

void IniDocument::ParseLine(const Line& line, std::string_view content) {
    const auto offset = [this](std::string_view part) { return static_cast<Offset>(part.data() - text_.data()); };
    std::string_view trimmed = TrimIniBlanks(content);
    if (trimmed.empty() || IsComment(trimmed)) {
        return;
    }
    if (trimmed.front() == '[') {
        auto close = trimmed.rfind(']');
        if (close == std::string_view::npos) {
            return;
        }
        std::string_view name = TrimIniBlanks(trimmed.substr(1, close - 1));
        const auto headerBegin = static_cast<Offset>(line.begin);
        sections_.push_back(
            {offset(name), static_cast<Offset>(name.size()), headerBegin, static_cast<Offset>(line.end)});
        if (!firstSection_.Add(name, static_cast<Offset>(sections_.size() - 1), NameAt())) {
            sections_.back().firstKey = kNotFirst;
        }
        return;
    }
    auto equals = trimmed.find('=');
    if (equals == std::string_view::npos || sections_.empty()) {
        return;
    }
    std::string_view name = TrimIniBlanks(trimmed.substr(0, equals));
    if (name.empty()) {
        return;
    }
    Section& section = sections_.back();
    section.lastLineEnd = static_cast<Offset>(line.end);
    if (!section.First()) {
        return; // a later section of a name that appeared before: the first one is the one read
    }
    std::string_view afterEquals = trimmed.substr(equals + 1);
    std::string_view value = TrimIniBlanks(afterEquals);
    // A new value replaces the old one from its first character on, so the key keeps its spelling
    // and the blanks around "=".
    const Offset valueStart = offset(value.empty() ? afterEquals : value);
    if (section.keyCount == 0) {
        section.firstKey = static_cast<Offset>(keys_.size());
    }
    for (std::size_t i = section.firstKey; i < section.firstKey + section.keyCount; ++i) {
        if (ascii::EqualIgnoringCase(NameOf(keys_[i]), name)) {
            return; // a repeated key: the first one is the one read
        }
    }
    keys_.push_back({offset(name), valueStart, static_cast<Offset>(line.end)});
    ++section.keyCount;
}

const IniDocument::Section* IniDocument::FirstSection(std::string_view name) const {
    const std::optional<Offset> found = firstSection_.Find(name, NameAt());
    return found ? &sections_[*found] : nullptr;
}

const IniDocument::KeyRef* IniDocument::FindKey(std::string_view section, std::string_view key) const {
    const Section* first = FirstSection(section);
    if (first == nullptr) {
        return nullptr;
    }
    if (key.empty() || key.find('=') != key.npos || IsIniBlank(key.front()) || IsIniBlank(key.back())) {
        return nullptr; // no stored name looks like that
    }
    // A section's other keys nearly always differ in their first letter already, which is looked
    // at here before the whole name is.
    const char initial = ascii::ToLower(key.front());
    const auto begin = keys_.begin() + first->firstKey;
    for (auto each = begin; each != begin + first->keyCount; ++each) {
        if (ascii::ToLower(text_[each->nameBegin]) == initial && IsNamed(*each, key)) {
            return &*each;
        }
    }
    return nullptr;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section, std::string_view key) const {
    const KeyRef* found = FindKey(section, key);
    if (found == nullptr) {
        return std::nullopt;
    }
    return ValueOf(*found);
}

std::string_view IniDocument::NameOf(const KeyRef& key) const {
    std::size_t equals = key.valueStart;
    while (text_[--equals] != '=') {
    }
    return TrimIniBlanks(View(key.nameBegin, static_cast<Offset>(equals) - key.nameBegin));
}

bool IniDocument::IsNamed(const KeyRef& key, std::string_view name) const {
    // Compared where the key's name stands, without finding its end first: the name matches when
    // the text there is that name, followed by nothing but blanks before the "=" (FindKey has made
    // sure that the name itself holds no "=" and no outer blank, as no stored name does).
    if (key.nameBegin + name.size() >= key.valueStart ||
        !ascii::EqualIgnoringCase(View(key.nameBegin, static_cast<Offset>(name.size())), name)) {
        return false;
    }
    std::size_t at = key.nameBegin + name.size();
    while (text_[at] != '=') {
        if (!IsIniBlank(text_[at++])) {
            return false;
        }
    }
    return true;
}

IniDocument::Offset IniDocument::EndOf(const Section& section) const {
    const std::size_t next = static_cast<std::size_t>(&section - sections_.data()) + 1;
    return next < sections_.size() ? sections_[next].headerBegin : static_cast<Offset>(text_.size());
}

IniDocument::Offset IniDocument::NextLineAfter(Offset end) const {
    if (end == text_.size()) {
        return end;
    }
    const bool crlf = text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n';
    return end + (crlf ? 2 : 1);
}

std::string_view IniDocument::ValueOf(const KeyRef& key) const {
    // The value runs from its start to the line's end less the blanks there, as ParseLine trimmed it.
    std::string_view value = TrimIniBlanks(View(key.valueStart, key.lineEnd - key.valueStart));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

void IniDocument::VisitSectionNames(const std::function<void(std::string_view name)>& take) const {
    for (const Section& section : sections_) {
        const std::string_view name = View(section.nameBegin, section.nameSize);
        if (section.First() && IsListableSectionName(name)) {
            take(name);
        }
    }
}

bool IniDocument::HasSection(std::string_view section) const {
    return FirstSection(section) != nullptr;
}

std::string IniDocument::Terminator(Offset end) const {
    const Offset next = NextLineAfter(end);
    return next > end ? text_.substr(end, next - end) : eol_;
}

std::string IniDocument::EncodeValue(std::string_view value) {
    // The reader trims blanks and drops one pair of quotes, so such a value is quoted to read back whole.
    bool needsQuotes = !value.empty() && (IsIniBlank(value.front()) || IsIniBlank(value.back()) ||
                                          (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
    return needsQuotes ? "\"" + std::string(value) + "\"" : std::string(value);
}

std::string IniDocument::WithValue(std::string_view section, std::string_view key, std::string_view value) const {
    const std::string encoded = EncodeValue(value);
    if (const KeyRef* found = FindKey(section, key)) {
        std::string result;
        result.reserve(text_.size() - (found->lineEnd - found->valueStart) + encoded.size());
        result.append(text_, 0, found->valueStart);
        result += encoded;
        result.append(text_, found->lineEnd, std::string::npos);
        return result;
    }
    std::string keyLine = std::string(key) + "=" + encoded + eol_;
    if (const Section* existing = FirstSection(section)) {
        const Offset after = NextLineAfter(existing->lastLineEnd);
        const std::string terminator = Terminator(existing->lastLineEnd);
        std::string result;
        result.reserve(text_.size() + terminator.size() + keyLine.size());
        result.append(text_, 0, existing->lastLineEnd);
        result += terminator;
        result += keyLine;
        result.append(text_, after, std::string::npos);
        return result;
    }
    std::string result = text_;
    if (!result.empty() && result.back() != '\n') {
        result += eol_;
    }
    result += "[" + std::string(section) + "]" + eol_ + keyLine;
    return result;
}

std::optional<std::string> IniDocument::WithoutSection(std::string_view section) const {
    std::string result;
    std::size_t kept = 0;
    bool erased = false;
    for (const Section& each : sections_) {
        if (!ascii::EqualIgnoringCase(View(each.nameBegin, each.nameSize), section)) {
            continue;
        }
        result.append(text_, kept, each.headerBegin - kept);
        kept = EndOf(each);
        erased = true;
    }
    if (!erased) {
        return std::nullopt;
    }
    result.append(text_, kept, std::string::npos);
    return result;
}

} // namespace quorvik
