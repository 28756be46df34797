// Runs inside a network namespace of the test's own: gives veth links IPv6 addresses with iproute2
// (the kernel making temporaries from one with mngtmpaddr) and after each step prints whether the
// kept view saw a change, the address chosen and each address as the view reports it, and compares
// the view with a full read ("MISMATCH <step>" when they differ). With --router, a router's
// advertisements sent from the far end of a veth pair make the kernel configure the addresses
// itself, stable-privacy ones with temporaries beside them; as those are random, each step prints
// the chosen address's prefix and kind.
#include "address/HostIpv6Address.h"
#include "platform/posix/PosixWatchedInterfaces.h"

#include <arpa/inet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using quorvik::platform::InterfaceIpv6Address;

bool Run(const std::string& command) {
    return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
}

std::vector<InterfaceIpv6Address> InAddressOrder(std::vector<InterfaceIpv6Address> list) {
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.address < b.address; });
    return list;
}

// What a full read and the kept view must agree on, whatever their order (a dump lists the newest
// first, the view keeps the order of arrival): lifetimes go on running between the two reads.
bool SameStanding(std::vector<InterfaceIpv6Address> a, std::vector<InterfaceIpv6Address> b) {
    if (a.size() != b.size()) {
        return false;
    }
    a = InAddressOrder(std::move(a));
    b = InAddressOrder(std::move(b));
    for (std::size_t i = 0; i < a.size(); ++i) {
        InterfaceIpv6Address left = a[i];
        InterfaceIpv6Address right = b[i];
        const auto gap = left.preferredSeconds > right.preferredSeconds
                             ? left.preferredSeconds - right.preferredSeconds
                             : right.preferredSeconds - left.preferredSeconds;
        if (gap > 2) {
            return false;
        }
        left.preferredSeconds = right.preferredSeconds;
        if (!(left == right)) {
            return false;
        }
    }
    return true;
}

void Report(quorvik::posix::PosixWatchedInterfaces& view, const std::string& step) {
    // Counted by the view's own notice, which every reading of the view may give (CurrentIpv6 takes
    // what is pending too): a message that arrives between two readings is news all the same.
    bool changed = false;
    view.SetOnChange([&changed] { changed = true; });
    view.ProcessPending();
    std::vector<InterfaceIpv6Address> kept = view.CurrentIpv6();
    std::vector<InterfaceIpv6Address> read = quorvik::posix::ReadInterfaceIpv6();
    // The end of duplicate address detection reaches the view as a message of its own, a moment later.
    for (int wait = 0; !SameStanding(kept, read) && wait < 30; ++wait) {
        pollfd news{view.Fd(), POLLIN, 0};
        poll(&news, 1, 100);
        view.ProcessPending();
        kept = view.CurrentIpv6();
        read = quorvik::posix::ReadInterfaceIpv6();
    }
    view.SetOnChange(nullptr);
    if (!SameStanding(kept, read)) {
        std::printf("MISMATCH %s\n", step.c_str());
    }
    const auto chosen = quorvik::ChooseHostIpv6(kept);
    std::printf("%s: changed %d chosen %s\n", step.c_str(), changed ? 1 : 0,
                chosen ? quorvik::Ipv6Text(*chosen).c_str() : "none");
    for (const InterfaceIpv6Address& a : kept) {
        std::printf("  %s%s%s%s%s%s%s preferred %s\n", quorvik::Ipv6Text(a.address).c_str(), a.up ? " up" : "",
                    a.globalScope ? " global" : "", a.tentative ? " tentative" : "", a.deprecated ? " deprecated" : "",
                    a.temporary ? " temporary" : "", a.stable ? " stable" : "",
                    a.preferredSeconds == InterfaceIpv6Address::kForever ? "forever"
                                                                         : std::to_string(a.preferredSeconds).c_str());
    }
}

void PutBigEndian(unsigned char* at, std::uint32_t value) {
    at[0] = static_cast<unsigned char>(value >> 24);
    at[1] = static_cast<unsigned char>(value >> 16);
    at[2] = static_cast<unsigned char>(value >> 8);
    at[3] = static_cast<unsigned char>(value);
}

// One router advertisement to all nodes on the link of `interface`, with one prefix for
// stateless configuration (on-link and autonomous) and its lifetimes.
bool Advertise(const char* interface, const char* prefix, std::uint32_t valid, std::uint32_t preferred) {
    const int fd = socket(AF_INET6, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMPV6);
    if (fd < 0) {
        return false;
    }
    const unsigned index = if_nametoindex(interface);
    const int hops = 255; // a node takes an advertisement only from its own link
    setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_IF, &index, sizeof index);
    setsockopt(fd, IPPROTO_IPV6, IPV6_MULTICAST_HOPS, &hops, sizeof hops);
    unsigned char packet[16 + 32] = {};
    packet[0] = 134; // router advertisement; the kernel fills in the checksum
    packet[4] = 64;  // hop limit for the node's packets; router lifetime 0: no default route
    unsigned char* option = packet + 16;
    option[0] = 3; // prefix information
    option[1] = 4; // in units of 8 bytes
    option[2] = 64;
    option[3] = 0xC0; // on-link, autonomous
    PutBigEndian(option + 4, valid);
    PutBigEndian(option + 8, preferred);
    inet_pton(AF_INET6, prefix, option + 16);
    sockaddr_in6 allNodes{};
    allNodes.sin6_family = AF_INET6;
    allNodes.sin6_scope_id = index;
    inet_pton(AF_INET6, "ff02::1", &allNodes.sin6_addr);
    const bool sent = sendto(fd, packet, sizeof packet, 0, reinterpret_cast<const sockaddr*>(&allNodes),
                             sizeof allNodes) == static_cast<ssize_t>(sizeof packet);
    close(fd);
    return sent;
}

std::string PrefixOf(quorvik::platform::Ipv6Address address) {
    std::fill(address.begin() + 8, address.end(), 0);
    return quorvik::Ipv6Text(address);
}

// Waits (bounded) until the view holds `count` global addresses in the prefix, then prints the
// chosen address's prefix and kind, and how many temporaries the prefix has.
void ReportKinds(quorvik::posix::PosixWatchedInterfaces& view, const std::string& step, const std::string& prefix,
                 std::size_t count) {
    std::vector<InterfaceIpv6Address> kept;
    const auto inPrefix = [&] {
        return static_cast<std::size_t>(std::count_if(kept.begin(), kept.end(), [&](const InterfaceIpv6Address& a) {
            return a.globalScope && PrefixOf(a.address) == prefix;
        }));
    };
    for (int wait = 0; wait < 50; ++wait) {
        kept = view.CurrentIpv6();
        if (inPrefix() >= count) {
            break;
        }
        pollfd news{view.Fd(), POLLIN, 0};
        poll(&news, 1, 100);
    }
    const auto chosen = quorvik::ChooseHostIpv6(kept);
    std::string kind = "none";
    int temporaries = 0;
    for (const InterfaceIpv6Address& a : kept) {
        if (chosen && a.address == *chosen) {
            kind = PrefixOf(a.address) + (a.temporary ? " temporary" : a.stable ? " stable" : " neither");
        }
        temporaries += a.temporary && !a.deprecated && PrefixOf(a.address) == prefix ? 1 : 0;
    }
    std::printf("%s: chosen %s, %d temporary in %s\n", step.c_str(), kind.c_str(), temporaries, prefix.c_str());
}

int RouterSteps() {
    if (!Run("ip link set lo up && ip link add veth0 type veth peer name veth1 && "
             "sysctl -w net.ipv6.conf.veth1.accept_dad=0 && sysctl -w net.ipv6.conf.veth0.accept_dad=0 && "
             "sysctl -w net.ipv6.conf.veth0.use_tempaddr=2 && "
             "sysctl -w net.ipv6.conf.veth0.stable_secret=2001:db8:5ec:4e7::1 && "
             "sysctl -w net.ipv6.conf.veth0.addr_gen_mode=2 && ip link set veth0 up && ip link set veth1 up")) {
        std::printf("MISMATCH router: the links could not be set up\n");
        return 0;
    }
    quorvik::posix::PosixWatchedInterfaces view;
    // The far end's link-local address is the advertisements' source: it must be there first.
    for (int wait = 0; wait < 30 && !Run("ip -6 address show dev veth1 scope link | grep -q 'inet6.*scope link $'");
         ++wait) {
        usleep(100 * 1000);
    }
    const std::vector<std::tuple<std::string, const char*, std::uint32_t, std::uint32_t, std::size_t>> adverts = {
        {"advertised", "2001:db8:a::", 7200, 3600, 2},
        {"second prefix, shorter preferred", "2001:db8:b::", 7200, 1800, 2},
        {"first prefix deprecated", "2001:db8:a::", 7200, 0, 2},
        {"first prefix again", "2001:db8:a::", 7200, 3600, 2},
    };
    for (const auto& [step, prefix, valid, preferred, count] : adverts) {
        if (!Advertise("veth1", prefix, valid, preferred)) {
            std::printf("MISMATCH %s: the advertisement could not be sent\n", step.c_str());
            continue;
        }
        usleep(200 * 1000);
        ReportKinds(view, step, prefix, count);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--router") {
        return RouterSteps();
    }
    quorvik::posix::PosixWatchedInterfaces view;
    const std::vector<std::pair<std::string, std::string>> steps = {
        {"links up",
         "ip link set lo up && ip link add veth0 type veth peer name veth1 && "
         "sysctl -w net.ipv6.conf.veth0.use_tempaddr=2 && sysctl -w net.ipv6.conf.veth0.accept_dad=0 && "
         "sysctl -w net.ipv6.conf.veth0.keep_addr_on_down=1 && ip link set veth0 up && ip link set veth1 up"},
        {"stable with temporaries",
         "ip -6 address add 2001:db8:1::10/64 dev veth0 mngtmpaddr preferred_lft 1800 valid_lft 3600"},
        {"deprecated added", "ip -6 address add 2001:db8:1::20/64 dev veth0 preferred_lft 0 valid_lft 3600"},
        {"new prefix", "ip -6 address add 2001:db8:2::10/64 dev veth0 mngtmpaddr preferred_lft 3600 valid_lft 7200"},
        {"old prefix renewed",
         "ip -6 address change 2001:db8:1::10/64 dev veth0 mngtmpaddr preferred_lft 7200 valid_lft 7200"},
        {"old prefix deprecated",
         "ip -6 address change 2001:db8:1::10/64 dev veth0 mngtmpaddr preferred_lft 0 valid_lft 7200"},
        {"tentative on a link without carrier",
         "ip link add veth2 type veth peer name veth3 && ip link set veth2 up && "
         "ip -6 address add 2001:db8:9::1/64 dev veth2"},
        {"permanent", "ip -6 address add 2001:db8:7::1/64 dev veth0 nodad"},
        {"link down", "ip link set veth0 down"},
        {"link up", "ip link set veth0 up"},
    };
    for (const auto& [step, command] : steps) {
        if (!Run(command)) {
            std::printf("MISMATCH %s: the command failed: %s\n", step.c_str(), command.c_str());
            continue;
        }
        Report(view, step);
    }
    std::printf("full-reads %d\n", view.FullReads());
    return 0;
}
