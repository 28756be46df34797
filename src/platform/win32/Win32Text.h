#pragma once

#include <string>
#include <string_view>

namespace quorvik::win32 {

// The logic keeps paths and texts in UTF-8; the system's wide calls take UTF-16. Conversions of
// text that is not valid UTF-8 (or UTF-16) replace what cannot be converted.
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);

// Texts that the program shows or stores go through the ANSI calls and into the settings file as
// they are, so a text from a wide call (a month name, an error text) is given in the system's ANSI
// code page too; what that code page cannot hold becomes the system's default character.
std::string WideToAnsi(std::wstring_view text);

} // namespace quorvik::win32
