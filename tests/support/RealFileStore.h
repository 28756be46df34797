#pragma once

// The platform's own file store, for tests of the logic on real files: the POSIX one on Linux,
// the Windows one in the Windows build (link ${QUORVIK_FILE_STORE_LIB}).
#if defined(_WIN32)
#include "platform/win32/Win32FileStore.h"
#else
#include "platform/posix/PosixFileStore.h"
#endif

namespace quorvik::test {

#if defined(_WIN32)
using RealFileStore = win32::Win32FileStore;
#else
using RealFileStore = posix::PosixFileStore;
#endif

} // namespace quorvik::test
