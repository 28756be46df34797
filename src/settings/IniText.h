#pragma once

#include <string>
#include <string_view>

namespace quorvik {

// The blanks that the reader trims around names and values. Inline: every read trims a value and
// checks its key.
constexpr bool IsIniBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r';
}

constexpr std::string_view TrimIniBlanks(std::string_view text) {
    while (!text.empty() && IsIniBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsIniBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}
// Whether a section read from a file is listed: a name that is empty or holds a control character
// (a NUL, a tab, the rest of a line) could neither be shown nor be told from another.
bool IsListableSectionName(std::string_view name);

// Why a name or value cannot be stored so that it reads back unchanged; empty when it can. A new
// section's name must also be listable.
std::string SectionNameProblem(std::string_view name);
std::string KeyNameProblem(std::string_view name);
std::string ValueProblem(std::string_view value);

} // namespace quorvik
