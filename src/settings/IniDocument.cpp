#include "settings/IniDocument.h"

#include "platform/AsciiText.h"
#include "settings/IniText.h"

namespace quorvik {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsComment(std::string_view trimmed) {
    return trimmed.front() == ';' || trimmed.front() == '#';
}

} // namespace

IniDocument::IniDocument(std::string text) : text_(std::move(text)) {
    Parse();
}

void IniDocument::Parse() {
    // CRLF, LF and a lone CR (old Mac editors) each end a line. A new line follows the file's own
    // convention, judged by its first line break; a file without one yet gets LF.
    eol_ = "\n";
    std::size_t begin = text_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    std::size_t lineStart = 0;
    while (lineStart < text_.size()) {
        const auto lineBreak = text_.find_first_of("\r\n", lineStart);
        const std::size_t end = lineBreak == std::string::npos ? text_.size() : lineBreak;
        std::size_t next = end;
        if (lineBreak != std::string::npos) {
            const bool crlf = text_[end] == '\r' && end + 1 < text_.size() && text_[end + 1] == '\n';
            next = end + (crlf ? 2 : 1);
            if (lines_.empty()) {
                eol_ = text_.substr(end, next - end);
            }
        }
        lines_.push_back({lineStart, end, next});
        std::size_t contentBegin = lineStart == 0 ? begin : lineStart;
        ParseLine(lines_.size() - 1, std::string_view(text_).substr(contentBegin, end - contentBegin));
        lineStart = next;
    }
    if (!sections_.empty()) {
        sections_.back().end = lines_.size();
    }
}

void IniDocument::ParseLine(std::size_t index, std::string_view content) {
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
        if (!sections_.empty()) {
            sections_.back().end = index;
        }
        Section section{static_cast<std::size_t>(name.data() - text_.data()),
                        name.size(),
                        ascii::ToLower(name),
                        index,
                        index,
                        index};
        firstSection_.Add(section.lowerName, sections_.size());
        sections_.push_back(std::move(section));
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
    section.lastKey = index;
    if (firstSection_.Find(section.lowerName) != sections_.size() - 1) {
        return; // a later section of a name that appeared before: the first one is the one read
    }
    std::string_view afterEquals = trimmed.substr(equals + 1);
    std::string_view value = TrimIniBlanks(afterEquals);
    // A new value replaces the old one from its first character on, so the key keeps its spelling
    // and the blanks around "=".
    std::size_t valueStart = static_cast<std::size_t>((value.empty() ? afterEquals : value).data() - text_.data());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
    }
    std::string lowerName = ascii::ToLower(name);
    if (section.keyCount == 0) {
        section.firstKey = keys_.size();
    }
    for (std::size_t i = section.firstKey; i < section.firstKey + section.keyCount; ++i) {
        if (keys_[i].lowerName == lowerName) {
            return; // a repeated key: the first one is the one read
        }
    }
    keys_.push_back(
        {std::move(lowerName), index, valueStart, static_cast<std::size_t>(value.data() - text_.data()), value.size()});
    ++section.keyCount;
}

const IniDocument::Section* IniDocument::FirstSection(std::string_view lowerName) const {
    const std::optional<std::size_t> found = firstSection_.Find(lowerName);
    return found ? &sections_[*found] : nullptr;
}

const IniDocument::KeyRef* IniDocument::FindKey(std::string_view section, std::string_view key) const {
    const std::optional<std::size_t> found = firstSection_.Find(section);
    if (!found) {
        return nullptr;
    }
    const Section& first = sections_[*found];
    for (std::size_t i = first.firstKey; i < first.firstKey + first.keyCount; ++i) {
        if (ascii::EqualIgnoringCase(keys_[i].lowerName, key)) {
            return &keys_[i];
        }
    }
    return nullptr;
}

std::optional<std::string_view> IniDocument::Find(std::string_view section, std::string_view key) const {
    const KeyRef* found = FindKey(section, key);
    if (found == nullptr) {
        return std::nullopt;
    }
    return std::string_view(text_).substr(found->readBegin, found->readSize);
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(firstSection_.Size());
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        const std::string_view name = std::string_view(text_).substr(sections_[i].nameBegin, sections_[i].nameSize);
        if (firstSection_.Find(sections_[i].lowerName) == i && IsListableSectionName(name)) {
            names.emplace_back(name);
        }
    }
    return names;
}

bool IniDocument::HasSection(std::string_view section) const {
    return firstSection_.Find(section).has_value();
}

std::string IniDocument::Terminator(const Line& line) const {
    return line.next > line.end ? text_.substr(line.end, line.next - line.end) : eol_;
}

std::string IniDocument::EncodeValue(std::string_view value) {
    // The reader trims blanks and drops one pair of quotes, so such a value is quoted to read back whole.
    bool needsQuotes = !value.empty() && (IsIniBlank(value.front()) || IsIniBlank(value.back()) ||
                                          (value.size() >= 2 && value.front() == '"' && value.back() == '"'));
    return needsQuotes ? "\"" + std::string(value) + "\"" : std::string(value);
}

std::string IniDocument::WithValue(std::string_view section, std::string_view key, std::string_view value) const {
    const std::string lowerSection = ascii::ToLower(section);
    const std::string encoded = EncodeValue(value);
    if (const KeyRef* found = FindKey(section, key)) {
        const Line& line = lines_[found->line];
        std::string result = text_.substr(0, found->valueStart);
        result += encoded;
        result.append(text_, line.end, std::string::npos);
        return result;
    }
    std::string keyLine = std::string(key) + "=" + encoded + eol_;
    if (const Section* existing = FirstSection(lowerSection)) {
        const Line& after = lines_[existing->lastKey];
        std::string result = text_.substr(0, after.end);
        result += Terminator(after);
        result += keyLine;
        result.append(text_, after.next, std::string::npos);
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
    const std::string lowerSection = ascii::ToLower(section);
    std::string result;
    std::size_t kept = 0;
    bool erased = false;
    for (const Section& each : sections_) {
        if (each.lowerName != lowerSection) {
            continue;
        }
        std::size_t from = lines_[each.header].begin;
        std::size_t to = each.end < lines_.size() ? lines_[each.end].begin : text_.size();
        result.append(text_, kept, from - kept);
        kept = to;
        erased = true;
    }
    if (!erased) {
        return std::nullopt;
    }
    result.append(text_, kept, std::string::npos);
    return result;
}

} // namespace quorvik
