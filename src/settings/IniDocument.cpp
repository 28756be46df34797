#include "settings/IniDocument.h"

#include "platform/AsciiText.h"
#include "settings/IniText.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace quorvik {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsLineBreak(char c) {
    return c == '\r' || c == '\n';
}

bool IsComment(std::string_view trimmed) {
    return trimmed.front() == ';' || trimmed.front() == '#';
}

} // namespace

IniDocument::IniDocument(std::string text, std::string_view newLineEnd) : text_(std::move(text)), eol_(newLineEnd) {
    if (text_.size() > std::numeric_limits<Offset>::max() >> 1) {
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
        const std::size_t end = LineEndFrom(lineStart);
        const std::size_t next = NextLineAfter(static_cast<Offset>(end));
        if (lineStart == 0 && end < text_.size()) {
            eol_ = text_.substr(end, next - end);
        }
        std::size_t contentBegin = lineStart == 0 ? begin : lineStart;
        ParseLine({lineStart, end, next}, std::string_view(text_).substr(contentBegin, end - contentBegin));
        lineStart = next;
    }
}

void IniDocument::Reserve() {
    // A vector that grows to 100,000 records copies them on the way and ends up to twice as large
    // as needed; a count first costs a pass over the text. Each header holds a "[" and stands on a
    // line of its own: the smaller count bounds the sections (a hint only: a file of lone CRs holds
    // more lines than line feeds).
    const auto count = [this](char c) { return static_cast<std::size_t>(std::count(text_.begin(), text_.end(), c)); };
    const std::size_t headers = std::min(count('\n') + 1, count('['));
    sections_.reserve(headers);
    firstSection_.Reserve(headers);
}

void IniDocument::ParseLine(const Line& line, std::string_view content) {
    // Only the headers are recorded; a section's keys are read from its lines when asked for.
    std::string_view trimmed = TrimIniBlanks(content);
    if (trimmed.empty() || trimmed.front() != '[') {
        return;
    }
    auto close = trimmed.rfind(']');
    if (close == std::string_view::npos) {
        return;
    }
    std::string_view name = TrimIniBlanks(trimmed.substr(1, close - 1));
    Section section{};
    section.nameBegin = static_cast<Offset>(name.data() - text_.data());
    section.headerBegin = static_cast<Offset>(line.begin);
    sections_.push_back(section);
    sections_.back().first = firstSection_.Add(name, static_cast<Offset>(sections_.size() - 1), NameAt()) ? 1 : 0;
}

template <typename Visit>
void IniDocument::VisitKeyLines(const Section& section, char initial, const Visit& visit) const {
    // As the Windows reader reads a section: blank lines, comments and lines that begin with "["
    // (without the "]" that would make them a header) are no keys, nor is a line without "=" or
    // with nothing before it.
    const Offset end = EndOf(section);
    Offset lineStart = NextLineAfter(LineEndFrom(section.nameBegin));
    while (lineStart < end) {
        const Offset lineEnd = LineEndFrom(lineStart);
        Offset first = lineStart;
        while (first < lineEnd && IsIniBlank(text_[first])) {
            ++first;
        }
        // A line whose first letter is not the one asked for holds no key of that name; a section's
        // keys nearly always differ in it, so most lines end here.
        if (initial != 0 && first < lineEnd && ascii::ToLower(text_[first]) != initial) {
            lineStart = NextLineAfter(lineEnd);
            continue;
        }
        const std::string_view trimmed = TrimIniBlanks(View(first, lineEnd - first));
        if (!trimmed.empty() && !IsComment(trimmed) && trimmed.front() != '[') {
            const auto equals = trimmed.find('=');
            const std::string_view name =
                equals == std::string_view::npos ? std::string_view() : TrimIniBlanks(trimmed.substr(0, equals));
            if (!name.empty()) {
                // A new value replaces the old one from its first character on, so the key keeps
                // its spelling and the blanks around "=".
                const std::string_view afterEquals = trimmed.substr(equals + 1);
                const std::string_view value = TrimIniBlanks(afterEquals);
                const auto valueStart =
                    static_cast<Offset>((value.empty() ? afterEquals : value).data() - text_.data());
                if (visit(name, KeyLine{lineStart, valueStart, lineEnd})) {
                    return;
                }
            }
        }
        lineStart = NextLineAfter(lineEnd);
    }
}

const IniDocument::Section* IniDocument::FirstSection(std::string_view name) const {
    const std::optional<Offset> found = firstSection_.Find(name, NameAt());
    return found ? &sections_[*found] : nullptr;
}

bool IniDocument::CannotBeKeyName(std::string_view key) {
    return key.empty() || key.find('=') != key.npos || IsIniBlank(key.front()) || IsIniBlank(key.back());
}

std::optional<IniDocument::KeyLine> IniDocument::FindKey(std::string_view section, std::string_view key) const {
    const Section* first = FirstSection(section);
    if (first == nullptr) {
        return std::nullopt;
    }
    if (CannotBeKeyName(key)) {
        return std::nullopt;
    }
    // A repeated key: the first one is the one read.
    std::optional<KeyLine> found;
    VisitKeyLines(*first, ascii::ToLower(key.front()), [&](std::string_view name, const KeyLine& line) {
        if (ascii::EqualIgnoringCase(name, key)) {
            found = line;
        }
        return found.has_value();
    });
    return found;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section, std::string_view key) const {
    const std::optional<KeyLine> found = FindKey(section, key);
    if (!found) {
        return std::nullopt;
    }
    return ValueOf(*found);
}

IniDocument::Offset IniDocument::LastLineEnd(const Section& section) const {
    Offset last = LineEndFrom(section.nameBegin);
    VisitKeyLines(section, 0, [&](std::string_view, const KeyLine& line) {
        last = line.lineEnd;
        return false;
    });
    return last;
}

IniDocument::Offset IniDocument::EndOf(const Section& section) const {
    const std::size_t next = static_cast<std::size_t>(&section - sections_.data()) + 1;
    return next < sections_.size() ? sections_[next].headerBegin : static_cast<Offset>(text_.size());
}

std::string_view IniDocument::NameOf(const Section& section) const {
    const std::string_view rest = View(section.nameBegin, LineEndFrom(section.nameBegin) - section.nameBegin);
    std::size_t end = rest.rfind(']');
    end = end == std::string_view::npos ? 0 : end;
    while (end > 0 && IsIniBlank(rest[end - 1])) {
        --end;
    }
    return rest.substr(0, end);
}

IniDocument::Offset IniDocument::LineEndFrom(std::size_t position) const {
    // The first CR or LF ends the line. One pass that looks at each byte for either: find_first_of
    // asks memchr about the two-byte set once a byte, a call a byte where memchr lives in a DLL
    // (the Windows runtime: most of start-up at a million hosts), and a search for the line feed
    // first would run to the end of a file of lone CRs from every line.
    return static_cast<Offset>(
        std::find_if(text_.begin() + static_cast<std::ptrdiff_t>(position), text_.end(), IsLineBreak) - text_.begin());
}

IniDocument::Offset IniDocument::NextLineAfter(Offset end) const {
    if (end == text_.size()) {
        return end;
    }
    const bool crlf = text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n';
    return end + (crlf ? 2 : 1);
}

std::string_view IniDocument::ValueOf(const KeyLine& key) const {
    // The value runs from its start to the line's end less the blanks there, as ParseLine trimmed it.
    std::string_view value = TrimIniBlanks(View(key.valueStart, key.lineEnd - key.valueStart));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

void IniDocument::VisitSectionNames(const std::function<void(std::string_view name)>& take) const {
    for (const Section& section : sections_) {
        const std::string_view name = NameOf(section);
        if (section.first != 0 && IsListableSectionName(name)) {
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
    if (const std::optional<KeyLine> found = FindKey(section, key)) {
        std::string result;
        result.reserve(text_.size() - (found->lineEnd - found->valueStart) + encoded.size());
        result.append(text_, 0, found->valueStart);
        result += encoded;
        result.append(text_, found->lineEnd, std::string::npos);
        return result;
    }
    std::string keyLine = std::string(key) + "=" + encoded + eol_;
    if (const Section* existing = FirstSection(section)) {
        const Offset lastLineEnd = LastLineEnd(*existing);
        const Offset after = NextLineAfter(lastLineEnd);
        const std::string terminator = Terminator(lastLineEnd);
        std::string result;
        result.reserve(text_.size() + terminator.size() + keyLine.size());
        result.append(text_, 0, lastLineEnd);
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
        if (!ascii::EqualIgnoringCase(NameOf(each), section)) {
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

std::optional<std::string> IniDocument::WithoutKey(std::string_view section, std::string_view key) const {
    const Section* first = FirstSection(section);
    if (first == nullptr || CannotBeKeyName(key)) {
        return std::nullopt;
    }
    // Each line goes with its terminator, so that the lines around it stay as they stood.
    std::string result;
    std::size_t kept = 0;
    bool erased = false;
    VisitKeyLines(*first, ascii::ToLower(key.front()), [&](std::string_view name, const KeyLine& line) {
        if (ascii::EqualIgnoringCase(name, key)) {
            result.append(text_, kept, line.lineBegin - kept);
            kept = NextLineAfter(line.lineEnd);
            erased = true;
        }
        return false;
    });
    if (!erased) {
        return std::nullopt;
    }
    result.append(text_, kept, std::string::npos);
    return result;
}

} // namespace quorvik
