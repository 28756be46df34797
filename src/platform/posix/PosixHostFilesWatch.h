#pragma once

#include <string>
#include <vector>

namespace quorvik::posix {

// Watches the file that the lookup of the machine's own name reads (/etc/hosts) with inotify: a
// write that ends (the writer closes the file, so that no half-written file is read), and in its
// folder, the file being replaced by a rename, created or removed. The file's own watch is what
// sees a file that is bind-mounted over the folder's entry; the folder's watch what sees a new file
// put in its place.
class PosixHostFilesWatch {
public:
    explicit PosixHostFilesWatch(std::string path = "/etc/hosts");
    ~PosixHostFilesWatch();
    PosixHostFilesWatch(const PosixHostFilesWatch&) = delete;
    PosixHostFilesWatch& operator=(const PosixHostFilesWatch&) = delete;

    // The descriptor to wait on; -1 when inotify could not be had (nothing is then seen early).
    int Fd() const { return fd_; }

    // Reads every event waiting (without blocking); true when one of them concerns the file.
    bool ProcessPending();

private:
    void WatchFile();

    std::string path_;
    std::string folder_;
    std::string name_;
    int fd_ = -1;
    int folderWatch_ = -1;
    int fileWatch_ = -1;
    std::vector<char> buffer_;
};

} // namespace quorvik::posix
