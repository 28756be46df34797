#include "platform/posix/PosixWatchedInterfaces.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quorvik::posix {

namespace {

// Larger than any datagram the kernel sends on a route socket, so that none is cut short.
constexpr std::size_t kDatagramRoom = 64 * 1024;
// A dump the kernel reports as torn by a change during it is asked for again, a bounded number of times.
constexpr int kDumpAttempts = 3;

int OpenSubscribed(int receiveBuffer) {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        return -1;
    }
    if (receiveBuffer > 0) {
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Only the kernel speaks for the interfaces: a datagram from any other sender is dropped.
// The buffer comes from operator new, whose alignment is enough for netlink's headers.
ssize_t ReceiveFromKernel(int fd, std::vector<char>& buffer, int flags) {
    for (;;) {
        sockaddr_nl peer{};
        socklen_t peerLength = sizeof peer;
        const ssize_t length =
            recvfrom(fd, buffer.data(), buffer.size(), flags, reinterpret_cast<sockaddr*>(&peer), &peerLength);
        if (length < 0 && errno == EINTR) {
            continue;
        }
        if (length >= 0 && (peerLength != sizeof peer || peer.nl_pid != 0)) {
            continue;
        }
        return length;
    }
}

bool ApplyLinkMessage(PosixInterfaceView& view, const nlmsghdr& header) {
    if (header.nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) {
        return false;
    }
    const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(&header));
    // Bridge and other per-family news about a port is no news about the interface itself.
    if (info->ifi_family != AF_UNSPEC) {
        return false;
    }
    if (header.nlmsg_type == RTM_DELLINK) {
        return view.RemoveLink(info->ifi_index);
    }
    std::string name;
    int room = static_cast<int>(IFLA_PAYLOAD(&header));
    for (const rtattr* attribute = IFLA_RTA(info); RTA_OK(attribute, room); attribute = RTA_NEXT(attribute, room)) {
        if (attribute->rta_type == IFLA_IFNAME) {
            const auto* text = static_cast<const char*>(RTA_DATA(attribute));
            name.assign(text, strnlen(text, RTA_PAYLOAD(attribute)));
        }
    }
    return view.ApplyLink(info->ifi_index, std::move(name), info->ifi_type, info->ifi_flags);
}

// An IPv6 address: the flags above the eighth bit (the management and stable-privacy ones) come
// only in IFA_FLAGS, which then holds all of them; the lifetimes left come in IFA_CACHEINFO.
bool ApplyIpv6Message(PosixInterfaceView& view, const nlmsghdr& header) {
    const auto* info = static_cast<const ifaddrmsg*>(NLMSG_DATA(&header));
    PosixViewIpv6 address;
    address.prefixLength = info->ifa_prefixlen;
    address.scope = info->ifa_scope;
    address.flags = info->ifa_flags;
    bool haveLocal = false;
    bool haveAddress = false;
    platform::Ipv6Address named{};
    const auto now = PosixViewIpv6::Clock::now();
    int room = static_cast<int>(IFA_PAYLOAD(&header));
    for (const rtattr* attribute = IFA_RTA(info); RTA_OK(attribute, room); attribute = RTA_NEXT(attribute, room)) {
        const std::size_t size = RTA_PAYLOAD(attribute);
        if (attribute->rta_type == IFA_LOCAL && size >= address.address.size()) {
            std::memcpy(address.address.data(), RTA_DATA(attribute), address.address.size());
            haveLocal = true;
        } else if (attribute->rta_type == IFA_ADDRESS && size >= named.size()) {
            std::memcpy(named.data(), RTA_DATA(attribute), named.size());
            haveAddress = true;
        } else if (attribute->rta_type == IFA_FLAGS && size >= sizeof(std::uint32_t)) {
            std::memcpy(&address.flags, RTA_DATA(attribute), sizeof address.flags);
        } else if (attribute->rta_type == IFA_CACHEINFO && size >= sizeof(ifa_cacheinfo)) {
            ifa_cacheinfo lifetimes{};
            std::memcpy(&lifetimes, RTA_DATA(attribute), sizeof lifetimes);
            if (lifetimes.ifa_prefered != platform::InterfaceIpv6Address::kForever) {
                address.preferredUntil = now + std::chrono::seconds(lifetimes.ifa_prefered);
            }
        }
    }
    // As for IPv4, IFA_LOCAL is the own address on a point-to-point link, IFA_ADDRESS its peer.
    if (!haveLocal) {
        if (!haveAddress) {
            return false;
        }
        address.address = named;
    }
    if (header.nlmsg_type == RTM_DELADDR) {
        return view.RemoveIpv6(info->ifa_index, address.address);
    }
    return view.ApplyIpv6(info->ifa_index, address);
}

bool ApplyAddressMessage(PosixInterfaceView& view, const nlmsghdr& header, PosixInterfaceView::Origin origin) {
    if (header.nlmsg_len < NLMSG_LENGTH(sizeof(ifaddrmsg))) {
        return false;
    }
    const auto* info = static_cast<const ifaddrmsg*>(NLMSG_DATA(&header));
    if (info->ifa_family == AF_INET6) {
        return ApplyIpv6Message(view, header);
    }
    if (info->ifa_family != AF_INET) {
        return false;
    }
    PosixViewAddress address;
    address.prefixLength = info->ifa_prefixlen;
    address.scope = info->ifa_scope;
    unsigned flags = info->ifa_flags;
    bool haveLocal = false;
    bool havePeer = false;
    platform::Ipv4Address peer{};
    int room = static_cast<int>(IFA_PAYLOAD(&header));
    for (const rtattr* attribute = IFA_RTA(info); RTA_OK(attribute, room); attribute = RTA_NEXT(attribute, room)) {
        const std::size_t size = RTA_PAYLOAD(attribute);
        if (attribute->rta_type == IFA_LOCAL && size >= address.local.size()) {
            std::memcpy(address.local.data(), RTA_DATA(attribute), address.local.size());
            haveLocal = true;
        } else if (attribute->rta_type == IFA_ADDRESS && size >= peer.size()) {
            std::memcpy(peer.data(), RTA_DATA(attribute), peer.size());
            havePeer = true;
        } else if (attribute->rta_type == IFA_FLAGS && size >= sizeof(std::uint32_t)) {
            std::uint32_t wide = 0;
            std::memcpy(&wide, RTA_DATA(attribute), sizeof wide);
            flags = wide;
        }
    }
    // The interface's own address is the local one; a point-to-point link names its peer in
    // IFA_ADDRESS, which stands for the local one only when no IFA_LOCAL comes (as getifaddrs reads it).
    if (!haveLocal) {
        if (!havePeer) {
            return false;
        }
        address.local = peer;
    }
    address.secondary = (flags & IFA_F_SECONDARY) != 0;
    if (header.nlmsg_type == RTM_DELADDR) {
        return view.RemoveAddress(info->ifa_index, address);
    }
    return view.ApplyAddress(info->ifa_index, address, origin);
}

struct DumpRequest {
    nlmsghdr header;
    union {
        ifinfomsg link;
        ifaddrmsg address;
    };
};

// One dump of links or of the IPv4 and IPv6 addresses into the view. False when it could not be had whole.
bool Dump(int fd, std::uint16_t type, PosixInterfaceView& view) {
    DumpRequest request{};
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    if (type == RTM_GETLINK) {
        request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
        request.link.ifi_family = AF_UNSPEC;
    } else {
        request.header.nlmsg_len = NLMSG_LENGTH(sizeof(ifaddrmsg));
        request.address.ifa_family = AF_UNSPEC;
    }
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(fd, &request, request.header.nlmsg_len, 0, reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel) <
        0) {
        return false;
    }
    std::vector<char> buffer(kDatagramRoom);
    for (;;) {
        const ssize_t length = ReceiveFromKernel(fd, buffer, 0);
        if (length <= 0) {
            return false;
        }
        int room = static_cast<int>(length);
        for (auto* header = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(header, room);
             header = NLMSG_NEXT(header, room)) {
            if (header->nlmsg_flags & NLM_F_DUMP_INTR) {
                return false;
            }
            switch (header->nlmsg_type) {
            case NLMSG_DONE:
                return true;
            case NLMSG_ERROR:
                return false;
            case RTM_NEWLINK:
                ApplyLinkMessage(view, *header);
                break;
            case RTM_NEWADDR:
                ApplyAddressMessage(view, *header, PosixInterfaceView::Origin::Dump);
                break;
            default:
                break;
            }
        }
    }
}

// The whole list from a socket of its own, so that the answers do not mix with the news.
bool DumpEverything(PosixInterfaceView& view) {
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) {
        return false;
    }
    // The kernel answers a dump at once; the bound only keeps a broken one from hanging the program.
    timeval patience{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    const bool whole = Dump(fd, RTM_GETLINK, view) && Dump(fd, RTM_GETADDR, view);
    close(fd);
    return whole;
}

} // namespace

PosixWatchedInterfaces::PosixWatchedInterfaces(int receiveBuffer)
    : fd_(OpenSubscribed(receiveBuffer)), buffer_(fd_ >= 0 ? kDatagramRoom : 0) {
    // Subscribed before the first read, so that no change falls between the two.
    ReadInFull();
}

PosixWatchedInterfaces::~PosixWatchedInterfaces() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

bool PosixWatchedInterfaces::ReadInFull() {
    ++fullReads_;
    PosixInterfaceView fresh;
    bool whole = false;
    for (int attempt = 0; attempt < kDumpAttempts && !whole; ++attempt) {
        fresh.Clear();
        whole = DumpEverything(fresh);
    }
    const bool changed = fresh.Summary() != view_.Summary() || fresh.Ipv6Summary() != view_.Ipv6Summary();
    view_ = std::move(fresh);
    // A read that could not be had whole is tried again at the next look.
    if (!whole) {
        view_.MarkNeedsFullRead();
    }
    return changed;
}

bool PosixWatchedInterfaces::Apply(std::span<const char> datagram, PosixInterfaceView::Origin origin) {
    bool changed = false;
    int room = static_cast<int>(datagram.size());
    for (auto* header = reinterpret_cast<const nlmsghdr*>(datagram.data()); NLMSG_OK(header, room);
         header = NLMSG_NEXT(header, room)) {
        switch (header->nlmsg_type) {
        case RTM_NEWLINK:
        case RTM_DELLINK:
            changed |= ApplyLinkMessage(view_, *header);
            break;
        case RTM_NEWADDR:
        case RTM_DELADDR:
            changed |= ApplyAddressMessage(view_, *header, origin);
            break;
        default:
            break;
        }
    }
    return changed;
}

bool PosixWatchedInterfaces::ProcessPending() {
    if (fd_ < 0) {
        return false;
    }
    bool changed = false;
    bool lost = false;
    for (;;) {
        const ssize_t length = ReceiveFromKernel(fd_, buffer_, MSG_DONTWAIT);
        if (length < 0) {
            if (errno == ENOBUFS) {
                lost = true; // the queue overflowed: what is still queued is read, then all of it again
                continue;
            }
            break; // EAGAIN: nothing more waiting
        }
        if (length == 0) {
            break;
        }
        changed |= Apply({buffer_.data(), static_cast<std::size_t>(length)}, PosixInterfaceView::Origin::Notification);
    }
    if (lost || view_.NeedsFullRead()) {
        changed |= ReadInFull();
        changed = true; // what was lost may have changed and changed back: let the reader look again
    }
    if (changed && onChange_) {
        onChange_();
    }
    return changed;
}

std::vector<platform::InterfaceIpv6Address> PosixWatchedInterfaces::CurrentIpv6() {
    if (fd_ < 0) {
        ReadInFull();
    } else {
        ProcessPending();
    }
    return view_.Ipv6Addresses(PosixViewIpv6::Clock::now());
}

std::vector<platform::InterfaceIpv6Address> ReadInterfaceIpv6() {
    PosixInterfaceView view;
    for (int attempt = 0; attempt < kDumpAttempts; ++attempt) {
        view.Clear();
        if (DumpEverything(view)) {
            break;
        }
    }
    return view.Ipv6Addresses(PosixViewIpv6::Clock::now());
}

std::vector<PosixLinkSummary> PosixWatchedInterfaces::Current() {
    if (fd_ < 0) {
        ReadInFull();
    } else {
        ProcessPending();
    }
    return view_.Summary();
}

} // namespace quorvik::posix
