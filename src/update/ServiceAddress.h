#pragma once

#include <string>
#include <string_view>

namespace quorvik {

// An update service's address as the settings file gives it: the base that every request to it
// starts with (scheme, host name and port, nothing after them), or why it cannot be used.
struct ServiceAddress {
    std::string base;
    std::string problem; // empty when `base` is usable

    bool Usable() const { return problem.empty(); }
};

// A ";" after blanks, which many settings files take for the start of a comment; this one does not.
bool LooksLikeACommentAfterTheValue(std::string_view value);

// Accepts "http://" or "https://", a host name and an optional port, and one final "/" at most.
// A value without a scheme gets `defaultScheme`; with `defaultScheme` empty it is refused.
ServiceAddress ReadServiceAddress(std::string_view text, std::string_view defaultScheme);

} // namespace quorvik
