#pragma once

#include <unistd.h>

namespace quorvik::posix {

// An open file descriptor that is closed when it goes.
class PosixDescriptor {
public:
    explicit PosixDescriptor(int fd) : fd_(fd) {}
    ~PosixDescriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    PosixDescriptor(const PosixDescriptor&) = delete;
    PosixDescriptor& operator=(const PosixDescriptor&) = delete;
    int Get() const { return fd_; }
    // close() can report a deferred write error, so the write path closes explicitly.
    int Close() {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

} // namespace quorvik::posix
