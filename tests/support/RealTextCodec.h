#pragma once

// The program's own text conversion, for tests of a settings file saved as UTF-16: UTF-8 on
// Linux, the ANSI code page in the Windows build (link ${QUORVIK_FILE_STORE_LIB}).
#if defined(_WIN32)
#include "platform/win32/Win32AnsiCodec.h"
#else
#include "platform/Utf8Codec.h"
#endif

namespace quorvik::test {

#if defined(_WIN32)
using RealTextCodec = win32::Win32AnsiCodec;
#else
using RealTextCodec = platform::Utf8Codec;
#endif

} // namespace quorvik::test
