#include "platform/posix/PosixRunningCopy.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace quorvik::posix {

namespace {

// The same settings file reached through another spelling of its folder gets the same name.
std::string CanonicalPath(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) {
        return path;
    }
    std::string canonical(resolved);
    if (canonical.back() != '/') {
        canonical += '/';
    }
    return canonical + name;
}

// A short, stable name for a settings file: FNV-1a over its canonical path.
std::string NameFor(const std::string& settingsPath) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char byte : CanonicalPath(settingsPath)) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "quorvik-%016llx", static_cast<unsigned long long>(hash));
    return name;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The copy's answer to a later start: a start that reads it knows that the copy took the request
// and its window comes; a hung copy, or anything else on the socket, never writes it.
constexpr char kAnswer[] = {'Q', 'V', 'K', '1'};
// How long a later start waits for the answer: a copy's event loop takes a request at once unless
// it hangs, as on Windows.
constexpr auto kAnswerWithin = std::chrono::milliseconds(2000);

bool PeerIsThisUser(int socket) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == ::geteuid();
}

// Whether the copy's answer arrives on the connected socket in time; nothing else may come first.
bool AnswerArrives(int socket) {
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWithin;
    std::size_t got = 0;
    while (got < sizeof kAnswer) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd waiting{socket, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return false;
        }
        char bytes[sizeof kAnswer];
        const ssize_t read = ::recv(socket, bytes, sizeof kAnswer - got, MSG_DONTWAIT);
        if (read < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (read <= 0 || std::memcmp(bytes, kAnswer + got, static_cast<std::size_t>(read)) != 0) {
            return false;
        }
        got += static_cast<std::size_t>(read);
    }
    return true;
}

} // namespace

bool IsPrivateFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

namespace {

// A folder of this user's own that no one else may write in, so that no one else can have made
// or replaced anything inside it.
bool IsOwnUnsharedFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 022) == 0;
}

// $XDG_CACHE_HOME, or ~/.cache, made when missing.
std::string CacheFolder() {
    std::string cache;
    if (const char* set = std::getenv("XDG_CACHE_HOME"); set != nullptr && set[0] == '/') {
        cache = set;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        cache = std::string(home) + "/.cache";
    } else {
        return {};
    }
    ::mkdir(cache.c_str(), 0700);
    return cache;
}

} // namespace

std::string PosixRunningCopy::PrivateFolder() {
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime != nullptr && runtime[0] == '/' && IsPrivateFolder(runtime)) {
        return runtime;
    }
    // Not a shared folder such as /tmp, where another user could make the folder first: inside the
    // user's own cache folder, which only the user can write.
    const std::string cache = CacheFolder();
    if (cache.empty() || !IsOwnUnsharedFolder(cache)) {
        return {};
    }
    const std::string folder = cache + "/quorvik";
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return {};
    }
    return IsPrivateFolder(folder) ? folder : std::string();
}

PosixRunningCopy::PosixRunningCopy(std::string folder) : folder_(std::move(folder)) {}

PosixRunningCopy::~PosixRunningCopy() {
    if (listener_ >= 0) {
        // Only the holder of the lock ever removes the socket, so it is this copy's own.
        ::unlink(socketPath_.c_str());
        ::close(listener_);
    }
    if (lock_ >= 0) {
        // Removed while still held: a start that opened it meanwhile finds, once it has the lock,
        // that the file is no longer the one at the path, and tries again (TryLock).
        ::unlink(lockPath_.c_str());
        ::close(lock_);
    }
}

PosixRunningCopy::Lock PosixRunningCopy::TryLock(const std::string& lockPath) {
    lock_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (lock_ < 0) {
        return Lock::Failed;
    }
    if (::flock(lock_, LOCK_EX | LOCK_NB) != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(lock_);
        lock_ = -1;
        return held ? Lock::Held : Lock::Failed;
    }
    struct stat locked {};
    struct stat named {};
    if (::fstat(lock_, &locked) != 0 || ::lstat(lockPath.c_str(), &named) != 0 || locked.st_dev != named.st_dev ||
        locked.st_ino != named.st_ino) {
        // The copy that held it ended and removed it after we opened it.
        ::close(lock_);
        lock_ = -1;
        return Lock::Held;
    }
    lockPath_ = lockPath;
    return Lock::Taken;
}

PosixRunningCopy::Hold PosixRunningCopy::Take(const std::string& settingsPath) {
    holderSocketPath_.clear();
    if (!IsPrivateFolder(folder_)) {
        unguardedReason_ = "No folder of the user's own for its lock";
        return Hold::Unavailable;
    }
    const std::string base = folder_ + "/" + NameFor(settingsPath);
    const std::string socketPath = base + ".sock";
    sockaddr_un address{};
    if (!FillAddress(socketPath, address)) {
        unguardedReason_ = "The path of its socket is too long";
        return Hold::Unavailable;
    }
    const std::string lockPath = base + ".lock";
    switch (TryLock(lockPath)) {
    case Lock::Taken:
        if (Listen(socketPath)) {
            return Hold::Taken;
        }
        // Not held without a socket: a later start would wait for an answer in vain.
        unguardedReason_ = std::string("Cannot listen: ") + std::strerror(errno);
        ::unlink(lockPath.c_str());
        ::close(lock_);
        lock_ = -1;
        return Hold::Unavailable;
    case Lock::Failed:
        unguardedReason_ = std::string("Cannot lock: ") + std::strerror(errno);
        return Hold::Unavailable;
    case Lock::Held:
        break;
    }
    holderSocketPath_ = socketPath;
    return Hold::HeldElsewhere;
}

// The connection itself is the request, and the copy's answer on it says that it was taken: a
// connection alone is made by the system even to a copy that hangs. The listener must be this
// user too, so that no one else's socket is taken for the copy. No one listening means that the
// holder is not listening yet, or is ending: the claim then tries the lock again. So is a queue
// of waiting starts that is full, which a blocking connect would wait on for as long as the copy
// hangs.
PosixRunningCopy::Knock PosixRunningCopy::AskHolderToShow() {
    sockaddr_un address{};
    if (holderSocketPath_.empty() || !FillAddress(holderSocketPath_, address)) {
        return Knock::Refused;
    }
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) {
        return Knock::Refused;
    }
    Knock result = Knock::Refused;
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        result = PeerIsThisUser(socket) && AnswerArrives(socket) ? Knock::Answered : Knock::Refused;
    } else if (errno == ENOENT || errno == ECONNREFUSED || errno == EAGAIN) {
        result = Knock::NoOneListens;
    }
    ::close(socket);
    return result;
}

bool PosixRunningCopy::Listen(const std::string& socketPath) {
    sockaddr_un address{};
    FillAddress(socketPath, address);
    // A socket left behind by a copy that was killed; the lock says that no one listens on it.
    ::unlink(socketPath.c_str());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        return false;
    }
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 8) != 0) {
        ::close(listener);
        return false;
    }
    listener_ = listener;
    socketPath_ = socketPath;
    return true;
}

bool PosixRunningCopy::TakeShowRequest() {
    if (listener_ < 0) {
        return false;
    }
    const int caller = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (caller < 0) {
        return false;
    }
    // A start that is gone by now gave up waiting and told the user that the copy does not
    // answer: its window does not come after all.
    const bool answered = PeerIsThisUser(caller) &&
                          ::send(caller, kAnswer, sizeof kAnswer, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof kAnswer);
    ::close(caller);
    return answered;
}

} // namespace quorvik::posix
