#pragma once

#include <string>
#include <string_view>

namespace quorvik::win32 {

// The logic keeps paths and texts in UTF-8; the system's wide calls take UTF-16. Conversions of
// text that is not valid UTF-8 (or UTF-16) replace what cannot be converted.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// The system's own words for an error code ("Access is denied"), without the closing line end
// and full stop, so that it reads like the Linux build's reasons.
std::string SystemErrorText(unsigned long error);

} // namespace quorvik::win32
