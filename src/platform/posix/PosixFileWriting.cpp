#include "platform/posix/PosixFileWriting.h"

#include "platform/FileStore.h"
#include "platform/posix/PosixDescriptor.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace quorvik::posix {

namespace {

[[noreturn]] void ThrowReason(int error) {
    throw platform::FileStoreError(std::strerror(error));
}

} // namespace

PosixPathParts SplitPath(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {".", path};
    }
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

void WriteAll(int fd, std::string_view contents) {
    while (!contents.empty()) {
        ssize_t written = ::write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            ThrowReason(errno);
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
}

void SyncFolder(const std::string& folder) {
    PosixDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0) {
        ThrowReason(errno);
    }
    if (::fsync(fd.Get()) != 0) {
        ThrowReason(errno);
    }
}

} // namespace quorvik::posix
