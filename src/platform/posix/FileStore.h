#pragma once

#include "platform/SystemFileStore.h"

namespace quorvik::posix {

// Files on the local file system, through the POSIX calls. A version is told by device, inode, size
// and modification time to the nanosecond; the temporary file's move is made durable by syncing the
// folder; a settings file that is a link has its target replaced.
class FileStore : public platform::SystemFileStore {
public:
    FileStore();
};

} // namespace quorvik::posix
