#include "platform/posix/PosixStopSignals.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace quorvik::posix {

namespace {

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    sigaddset(&set, SIGINT);
    return set;
}

} // namespace

PosixStopSignals::PosixStopSignals() {
    const sigset_t set = StopSet();
    if (::pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) {
        return;
    }
    fd_ = ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

PosixStopSignals::~PosixStopSignals() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int PosixStopSignals::Take() {
    signalfd_siginfo info{};
    if (fd_ < 0 || ::read(fd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) {
        return 0;
    }
    return static_cast<int>(info.ssi_signo);
}

int ExitStatusAfter(int signal) {
    return signal == SIGINT ? 128 + SIGINT : 0;
}

} // namespace quorvik::posix
