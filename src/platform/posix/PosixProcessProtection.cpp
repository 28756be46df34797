#include "platform/posix/PosixProcessProtection.h"

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace quorvik::posix {

void ProtectProcess() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // Also where the system dumps non-dumpable processes for root (fs.suid_dumpable = 2).
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGXFSZ, SIG_IGN);
}

} // namespace quorvik::posix
