#pragma once

#include "platform/RunningCopy.h"

#include <string>

namespace quorvik::posix {

// The one running copy of Quorvik for a settings file. The copy holds a lock on a file named
// after the settings file for as long as it runs, and listens on a socket beside it, on which a
// later start asks it to bring its window forward, and which the copy answers with a fixed word
// once it took the request. Both lie in a folder that only the user can enter, and a caller of any
// other user is turned away by its credentials all the same; nothing is read from a caller, so a
// connection can only ever mean "show the window".
class PosixRunningCopy : public platform::IRunningCopy {
public:
    // folder: where the lock and the socket live; see PrivateFolder.
    explicit PosixRunningCopy(std::string folder);
    ~PosixRunningCopy();
    PosixRunningCopy(const PosixRunningCopy&) = delete;
    PosixRunningCopy& operator=(const PosixRunningCopy&) = delete;

    Hold Take(const std::string& settingsPath) override;
    Knock AskHolderToShow() override;
    const std::string& UnavailableReason() const override { return unguardedReason_; }

    // The listening socket once taken (-1 before): readable when a later start is waiting.
    int RequestSocket() const { return listener_; }
    // Takes one waiting caller, answers it and hangs up; true when it was this user and took the
    // answer, that is a request to show the window. Never blocks.
    bool TakeShowRequest();

    // $XDG_RUNTIME_DIR when it is a folder of this user's that no one else may enter; otherwise
    // quorvik/ in the user's cache folder ($XDG_CACHE_HOME, or ~/.cache), made private to the user,
    // which no other user can have made first. Empty when neither can be had.
    static std::string PrivateFolder();

private:
    enum class Lock { Taken, Held, Failed };
    Lock TryLock(const std::string& lockPath);
    bool Listen(const std::string& socketPath);

    std::string folder_;
    std::string lockPath_;
    std::string socketPath_;
    std::string holderSocketPath_; // the holder's socket, after Take found the lock held
    std::string unguardedReason_;
    int lock_ = -1;
    int listener_ = -1;
};

// Whether the path is a folder (not a link to one) that belongs to this user and that no one else
// may read, write or enter.
bool IsPrivateFolder(const std::string& path);

} // namespace quorvik::posix
