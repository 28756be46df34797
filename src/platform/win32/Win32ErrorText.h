#pragma once

#include <string>

namespace quorvik::win32 {

// The system's own words for an error code ("Access is denied"), without the closing line end
// and full stop, so that it ends a reason the way the program's other reasons end; in the ANSI
// code page.
std::string SystemErrorText(unsigned long error);

} // namespace quorvik::win32
