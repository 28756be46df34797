#pragma once

#include <string>
#include <string_view>

namespace quorvik {

// The blanks that the reader trims around names and values.
bool IsIniBlank(char c);
std::string_view TrimIniBlanks(std::string_view text);
// Whether a section read from a file is listed: a name that is empty or holds a control character
// (a NUL, a tab, the rest of a line) could neither be shown nor be told from another.
bool IsListableSectionName(std::string_view name);

// Why a name or value cannot be stored so that it reads back unchanged; empty when it can. A new
// section's name must also be listable.
std::string SectionNameProblem(std::string_view name);
std::string KeyNameProblem(std::string_view name);
std::string ValueProblem(std::string_view value);

} // namespace quorvik
