// Runs inside a network namespace of the test's own: gives veth links IPv6 addresses with iproute2
// (the kernel making temporaries from one with mngtmpaddr) and after each step prints whether the
// kept view saw a change, the address chosen and each address as the view reports it, and compares
// the view with a full read ("MISMATCH <step>" when they differ).
#include "address/HostIpv6Address.h"
#include "platform/posix/PosixWatchedInterfaces.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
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
    bool changed = view.ProcessPending();
    std::vector<InterfaceIpv6Address> kept = view.CurrentIpv6();
    std::vector<InterfaceIpv6Address> read = quorvik::posix::ReadInterfaceIpv6();
    // The end of duplicate address detection reaches the view as a message of its own, a moment later.
    for (int wait = 0; !SameStanding(kept, read) && wait < 30; ++wait) {
        pollfd news{view.Fd(), POLLIN, 0};
        poll(&news, 1, 100);
        changed |= view.ProcessPending();
        kept = view.CurrentIpv6();
        read = quorvik::posix::ReadInterfaceIpv6();
    }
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

} // namespace

int main() {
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
