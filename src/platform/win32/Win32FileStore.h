#pragma once

#include "platform/SystemFileStore.h"

namespace quorvik::win32 {

// The settings file on Windows, through the system's wide-character calls, so that a folder with
// letters outside the code page works. A version is told by the volume's serial number, the file's
// index on it, its size and its last-write time; the move over the old file writes through, and
// the new file keeps the old one's hidden, system and not-indexed attributes. A read-only file is
// refused, not replaced.
class Win32FileStore : public platform::SystemFileStore {
public:
    Win32FileStore();
};

} // namespace quorvik::win32
