#pragma once

#include "platform/SystemFileStore.h"

namespace quorvik::posix {

// Files on the local file system, through the POSIX calls. A version is told by device, inode, size
// and modification time to the nanosecond; the temporary file's move is made durable by syncing the
// folder; a settings file that is a link has its target replaced.
class PosixFileStore : public platform::SystemFileStore {
public:
    PosixFileStore();
};

} // namespace quorvik::posix
