#include "platform/posix/PosixHostFilesWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvik::posix {

namespace {

constexpr std::size_t kEventRoom = 16 * (sizeof(inotify_event) + 256);
constexpr std::uint32_t kFileEvents = IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kFolderEvents = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;

} // namespace

PosixHostFilesWatch::PosixHostFilesWatch(std::string path) : path_(std::move(path)), buffer_(kEventRoom) {
    const std::size_t slash = path_.rfind('/');
    folder_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : path_.substr(0, slash));
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        return;
    }
    folderWatch_ = inotify_add_watch(fd_, folder_.c_str(), kFolderEvents | IN_ONLYDIR);
    WatchFile();
}

PosixHostFilesWatch::~PosixHostFilesWatch() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

void PosixHostFilesWatch::WatchFile() {
    // On the file now at the path: after a rename the old watch follows the old file, which no
    // lookup reads any more. Adding a watch for an inode already watched gives the same one back.
    fileWatch_ = inotify_add_watch(fd_, path_.c_str(), kFileEvents);
}

bool PosixHostFilesWatch::ProcessPending() {
    if (fd_ < 0) {
        return false;
    }
    bool concerned = false;
    bool fileMoved = false;
    for (;;) {
        const ssize_t length = read(fd_, buffer_.data(), buffer_.size());
        if (length < 0 && errno == EINTR) {
            continue;
        }
        if (length <= 0) {
            break; // EAGAIN: nothing more waiting
        }
        for (ssize_t offset = 0; offset + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            inotify_event event;
            std::memcpy(&event, buffer_.data() + offset, sizeof event);
            const char* name = buffer_.data() + offset + sizeof(inotify_event);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
            if (event.mask & IN_Q_OVERFLOW) {
                concerned = true; // events were lost: one of them may have been ours
            } else if (event.wd == fileWatch_ && fileWatch_ >= 0) {
                concerned = true;
                fileMoved |= (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0;
            } else if (event.wd == folderWatch_ && event.len > 0 &&
                       name_ == std::string(name, strnlen(name, event.len))) {
                concerned = true;
                fileMoved |= (event.mask & (IN_MOVED_TO | IN_CREATE)) != 0;
            }
        }
    }
    if (fileMoved || fileWatch_ < 0) {
        WatchFile();
    }
    return concerned;
}

} // namespace quorvik::posix
