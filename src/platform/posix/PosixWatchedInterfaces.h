#pragma once

#include "platform/posix/PosixInterfaceView.h"

#include <functional>
#include <span>
#include <vector>

namespace quorvik::posix {

// The machine's interfaces and their IPv4 and IPv6 addresses, read in full once and then kept
// current by the kernel's route messages (a NETLINK_ROUTE socket in the link and address groups). The
// list is read in full again only when the socket reports lost messages (ENOBUFS), or when a
// message leaves an address's place unknown. Not thread-safe: use it on one thread.
class PosixWatchedInterfaces {
public:
    // receiveBuffer: the socket's receive buffer in bytes, 0 for the system's default; a test makes
    // it small to provoke lost messages.
    explicit PosixWatchedInterfaces(int receiveBuffer = 0);
    ~PosixWatchedInterfaces();
    PosixWatchedInterfaces(const PosixWatchedInterfaces&) = delete;
    PosixWatchedInterfaces& operator=(const PosixWatchedInterfaces&) = delete;

    // The socket to wait on for news; -1 when none could be opened, in which case every Current()
    // reads the list in full.
    int Fd() const { return fd_; }

    // Called from ProcessPending with each batch of news that changed the view.
    void SetOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    // Reads every message waiting on the socket (without blocking) into the view; calls the change
    // handler once when the view changed. Returns whether it did.
    bool ProcessPending();

    // The view as of now: pending messages are taken in first.
    std::vector<PosixLinkSummary> Current();
    // The IPv6 addresses as of now, in the same way.
    std::vector<platform::InterfaceIpv6Address> CurrentIpv6();

    // Full reads so far, the first at construction included. Only the tests read it: it is the one
    // sign that news came from the route messages rather than from reading the whole list again.
    int FullReads() const { return fullReads_; }

private:
    bool ReadInFull();
    bool Apply(std::span<const char> datagram, PosixInterfaceView::Origin origin);

    int fd_ = -1;
    std::vector<char> buffer_;
    PosixInterfaceView view_;
    std::function<void()> onChange_;
    int fullReads_ = 0;
};

// The IPv6 addresses from one full read of the kernel's lists, for a caller that keeps no view.
std::vector<platform::InterfaceIpv6Address> ReadInterfaceIpv6();

} // namespace quorvik::posix
