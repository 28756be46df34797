/*
 * Checks section names, keys and values for characters that would change how an INI text reads
 * back. The Problem functions test one rule after another and return a message for the first one
 * broken, or an empty string when there is none.
 */
#include "settings/IniText.h"

#include "platform/AsciiText.h"

namespace quorvik {

namespace {

bool HoldsLineBreakOrNul(std::string_view text) {
    // The length 3 is given because a view made from the bare literal would stop at the NUL and
    // not search for it.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != text.npos;
}

bool HasOuterBlanks(std::string_view text) {
    return !text.empty() && (IsIniBlank(text.front()) || IsIniBlank(text.back()));
}

} // namespace

bool IsListableSectionName(std::string_view name) {
    return !name.empty() && !ascii::HoldsControl(name);
}

std::string SectionNameProblem(std::string_view name) {
    if (name.empty()) {
        return "A section name cannot be empty";
    }
    if (!IsListableSectionName(name)) {
        return "A section name cannot hold a line break or another control character";
    }
    if (name.find(']') != name.npos) {
        return "A section name cannot hold \"]\"";
    }
    if (HasOuterBlanks(name)) {
        return "A section name cannot begin or end with a blank";
    }
    return {};
}

std::string KeyNameProblem(std::string_view name) {
    if (name.empty()) {
        return "A key name cannot be empty";
    }
    if (HoldsLineBreakOrNul(name)) {
        return "A key name cannot hold a line break or a NUL character";
    }
    // The reader ends a name at the first "=": key "a=b" with value "1" would read back as "a"
    // with value "b=1".
    if (name.find('=') != name.npos) {
        return "A key name cannot hold \"=\"";
    }
    if (HasOuterBlanks(name)) {
        return "A key name cannot begin or end with a blank";
    }
    // Such a line would read as a section header or a comment.
    if (name.front() == '[' || name.front() == ';' || name.front() == '#') {
        return "A key name cannot begin with \"[\", \";\" or \"#\"";
    }
    return {};
}

// Outer blanks and quotes pass, since IniDocument quotes such values when it writes them.
std::string ValueProblem(std::string_view value) {
    if (HoldsLineBreakOrNul(value)) {
        return "A value cannot hold a line break or a NUL character";
    }
    return {};
}

} // namespace quorvik
